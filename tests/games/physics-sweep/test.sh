# Sizes near the int limits ask for gigabytes, which a device refuses: the
# allocator here refuses them too, as the engine's checks expect.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_may_return_null=1:max_allocation_size_mb=256"
. "$TESTLIB/check.sh"
expect_game_pass "the game's own checks pass" "$1" "$2"
finish
