# Archives built to hurt the mount (tools/make_hostile_archives.py, written
# into the game's save folder here): each hostile one, and each file in
# another format (ISO images that loop or balloon, a group file, plain text),
# is refused with its reason when booted as the game, fused or not, and by
# dido.filesystem.mount; the fair ones near the limits boot and mount.
dido=$1 game=$2 tmp=$3
. "$TESTLIB/check.sh"
save="$DIDO_APP_HOME/Library/Application Support/DIDO/archives"
python3 "$TESTLIB/../../tools/make_hostile_archives.py" "$save" || exit 1

expect_game_pass "mounted by the game" "$dido" "$game"

# A fair archive runs its main.lua and then turns its main loop; a refused one
# shows its error on the error screen. Either waits for the quit.
while IFS=$'\t' read -r name want; do
	if [ "$want" = ok ]; then
		line="^$name\$"
	else
		line="^Error: "
	fi
	DIDO_MAX_BOOT_CYCLES=1 run_until_line "$tmp/boot.txt" "$line" "$dido" "$save/$name"
	if [ "$want" = ok ]; then
		check "$name boots" 'grep -qx "$name" "$tmp/boot.txt"'
	else
		check "$name at boot: $want" 'grep -qxF "Error: Could not mount $save/$name: $want" "$tmp/boot.txt"'
	fi
	check "$name at boot: the quit ends the cycle" '[ $status -eq 0 ]' || cat "$tmp/boot.txt"
done < "$save/archives.txt"

# The bundle's fused game.
mkdir -p "$tmp/bundle"
cp "$save/links.dido" "$tmp/bundle/my.game.dido"
DIDO_BUNDLE="$tmp/bundle" DIDO_MAX_BOOT_CYCLES=1 run_until_line "$tmp/boot.txt" "^Error: " "$dido"
check "fused links.dido refused" 'grep -qxF "Error: Could not mount $tmp/bundle/my.game.dido: it holds more than 256 symbolic links." "$tmp/boot.txt"'
check "fused links.dido: the quit ends the cycle" '[ $status -eq 0 ]'
# One that passes the checks and the zip reader refuses, fused: its reason too.
cp "$save/end-record.iso" "$tmp/bundle/my.game.dido"
DIDO_BUNDLE="$tmp/bundle" DIDO_MAX_BOOT_CYCLES=1 run_until_line "$tmp/boot.txt" "^Error: " "$dido"
check "fused end-record.iso refused" 'grep -qxF "Error: Could not mount $tmp/bundle/my.game.dido: it could not be read as a zip archive (corrupted)." "$tmp/boot.txt"'
finish
