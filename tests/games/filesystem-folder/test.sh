# The game runs from its folder; its save must be on disk where the platform keeps it.
dido=$1
game=$2
source "$TESTLIB/check.sh"

out=$(DIDO_MAX_BOOT_CYCLES=1 "$dido" "$game" 2>&1)
rc=$?
echo "$out"
check "the game's own checks pass" '[ $rc -eq 0 ] && echo "$out" | grep -q "^[1-9][0-9]* passed, 0 failed$"'
check "save.txt in Application Support/DIDO/game" \
	'[ "$(cat "$DIDO_APP_HOME/Library/Application Support/DIDO/game/save.txt")" = "$(printf "score=42\nlevel=3")" ]'
finish
