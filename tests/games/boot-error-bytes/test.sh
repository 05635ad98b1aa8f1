# The error screen shows a message that is not UTF-8; a tap answered "OK"
# restarts the game. A boot that fails at once is not booted again at once.
dido=$1 game=$2 tmp=$3
. "$TESTLIB/check.sh"
DIDO_MESSAGEBOX_REPLY=1 DIDO_MAX_BOOT_CYCLES=2 timeout 60 "$dido" "$game" > "$tmp/out.txt" 2>&1
status=$?
cat "$tmp/out.txt"
check "the second cycle saw the error screen" '[ $status -eq 0 ] && grep -qE "^[0-9]+ passed, 0 failed$" "$tmp/out.txt"'
check "the message is printed" 'LC_ALL=C grep -q "^Error: main.lua:[0-9]*: bad .* byte" "$tmp/out.txt"'

# The error screen cannot be drawn at all here (no graphics): the engine boots
# again, but not in a busy loop.
mkdir -p "$tmp/nographics"
cat > "$tmp/nographics/conf.lua" <<'LUA'
function dido.conf(t) t.modules.graphics = false end
LUA
echo 'print("booted") error("fails at once")' > "$tmp/nographics/main.lua"
timeout -s KILL 4 "$dido" "$tmp/nographics" > "$tmp/loop.txt" 2>&1
boots=$(grep -cx booted "$tmp/loop.txt")
check "a game that fails at once boots at most 4 times in 4 s ($boots)" '[ "$boots" -ge 2 ] && [ "$boots" -le 4 ]'
finish
