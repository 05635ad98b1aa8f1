# The Lua face of the filesystem, case by case; data/pack.zip is made here.
dido=$1
game=$2
source "$TESTLIB/check.sh"

(cd "$game/data/pack" && zip -q -r -9 ../pack.zip .)
out=$(DIDO_MAX_BOOT_CYCLES=1 "$dido" "$game" 2>&1)
rc=$?
echo "$out"
check "the game's own checks pass" '[ $rc -eq 0 ] && echo "$out" | grep -q "^[1-9][0-9]* passed, 0 failed$"'
finish
