# Two boot cycles; the second must get to the game's own checks and pass them.
dido=$1
game=$2
source "$TESTLIB/check.sh"

out=$(DIDO_MAX_BOOT_CYCLES=2 "$dido" "$game" 2>&1)
rc=$?
echo "$out"
check "the second cycle ran the game's checks" 'echo "$out" | grep -q "^[1-9][0-9]* passed, 0 failed$"'
check "and exited with their status" '[ $rc -eq 0 ]'
finish
