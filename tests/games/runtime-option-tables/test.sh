# Each case alone on a 1 MiB stack, the size of the device's main thread, where
# a recursion through the C stack crashes before LuaJIT's own limit stops it;
# then every case, with the plain tables, on the stack this system gives.
dido=$1
game=$2
. "$TESTLIB/check.sh"
for case in "image flags" "window settings" "message box buttons" "shader code"; do
	DIDO_TABLE_CASE=$case expect_game_pass "$case, on a 1 MiB stack" prlimit --stack=1048576 -- "$dido" "$game"
done
expect_game_pass "every case" "$dido" "$game"
finish
