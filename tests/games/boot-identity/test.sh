# The provisional save identity comes from the game folder's name: leading dots
# go, the last extension goes, other dots become "_", and nothing left is "rezadori".
dido=$1 game=$2 tmp=$3
. "$TESTLIB/check.sh"

boot() { # label, directory to run in, game argument, expected identity
	out=$(cd "$2" && DIDO_MAX_BOOT_CYCLES=1 "$dido" "$3" "$4" 2>&1)
	rc=$?
	echo "$out"
	check "$1" '[ $rc -eq 0 ] && echo "$out" | grep -q "^[1-9][0-9]* passed, 0 failed$"'
}

for case in "my.game.dido=my_game" ".hidden=hidden" "...=rezadori" "a.b.c=a_b" "plain=plain"; do
	name=${case%%=*}
	mkdir -p "$tmp/ids/$name"
	cp "$game"/*.lua "$tmp/ids/$name/"
	boot "folder $name" "$tmp" "$tmp/ids/$name" "${case#*=}"
done
boot "relative path ending in ." "$tmp/ids/a.b.c" "." "a_b"
boot "file URI with escapes" "$tmp" "file://$tmp/ids/my%2Egame%2Edido" "my_game"
finish
