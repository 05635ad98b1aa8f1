# Checks the printed traceback of the first cycle and that a second cycle ran.
dido=$1 game=$2 tmp=$3
DIDO_MAX_BOOT_CYCLES=3 "$dido" "$game" > "$tmp/out.txt" 2>&1
status=$?
cat "$tmp/out.txt"
. "$TESTLIB/check.sh"
check "exit status" '[ $status -eq 0 ]'
check "traceback starts with the error" 'grep -q "^Error: main.lua:7: boom in load" "$tmp/out.txt"'
check "traceback follows" 'grep -q "^stack traceback:" "$tmp/out.txt"'
check "booted again" 'grep -q "^booted again" "$tmp/out.txt"'
finish
