# The error screen shows the message; a tap answered "OK" restarts the game.
dido=$1 game=$2 tmp=$3
. "$TESTLIB/check.sh"
DIDO_MESSAGEBOX_REPLY=1 DIDO_MAX_BOOT_CYCLES=2 "$dido" "$game" > "$tmp/out.txt"
status=$?
cat "$tmp/out.txt"
check "the second cycle saw the error screen" '[ $status -eq 0 ] && grep -qE "^[0-9]+ passed, 0 failed$" "$tmp/out.txt"'
check "the message is printed" 'grep -q "^Error: main.lua:[0-9]*: boom in draw" "$tmp/out.txt"'
check "the tap asked to quit" 'grep -q "title=.Quit Game?" "$DIDO_MESSAGEBOX_LOG"'
finish
