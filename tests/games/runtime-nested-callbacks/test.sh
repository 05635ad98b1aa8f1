# Once with the window (the stencil's function nests too) and the stacks this
# system gives; once with every stack, the main thread's and the Lua thread's,
# at 512 KiB, what iOS gives a secondary thread: the limit must hold there.
dido=$1
game=$2
. "$TESTLIB/check.sh"
expect_game_pass "with graphics" "$dido" "$game"
DIDO_NESTING_SMALL_STACK=1 expect_game_pass "on 512 KiB stacks" prlimit --stack=524288 -- "$dido" "$game"
finish
