# The game zipped as the bundle's my.game.dido, stored and deflated; each run
# must pass its own checks and leave its save in Application Support/my_game.
dido=$1
game=$2
tmp=$3
source "$TESTLIB/check.sh"

cp "$game/testing.lua" "$game/src/"
awk 'BEGIN { for (i = 1; i <= 60000; i++) { pad = ""; for (j = 0; j < i % 50; j++) pad = pad "x"; print "line " i " " pad } }' \
	> "$game/src/assets/big.txt"

for level in 0 9; do
	bundle="$tmp/bundle-$level"
	mkdir -p "$bundle"
	(cd "$game/src" && zip -q -r -$level "$bundle/my.game.dido" .)
	save="$DIDO_APP_HOME/Library/Application Support/my_game/save.txt"
	rm -f "$save"

	out=$(DIDO_BUNDLE="$bundle" DIDO_MAX_BOOT_CYCLES=1 "$dido" 2>&1)
	rc=$?
	echo "$out"
	check "zip -$level: the game's own checks pass" '[ $rc -eq 0 ] && echo "$out" | grep -q "^[1-9][0-9]* passed, 0 failed$"'
	check "zip -$level: save.txt in Application Support/my_game" '[ "$(cat "$save")" = "fused save" ]'
	check "zip -$level: nothing under DIDO/" '[ ! -e "$DIDO_APP_HOME/Library/Application Support/DIDO" ]'
done
finish
