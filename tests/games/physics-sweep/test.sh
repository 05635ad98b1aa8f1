# Sizes near the int limits ask for gigabytes, which a device refuses: the
# allocator here refuses them too, as the engine's checks expect.
. "$TESTLIB/check.sh"
refuse_large_allocations 256
expect_game_pass "the game's own checks pass" "$1" "$2"
finish
