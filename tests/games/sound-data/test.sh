# The sound fixtures (tools/make_sound_fixtures.sh, written by the build) become the game's files.
# An allocation that cannot succeed must fail as it would outside the sanitizer.
dido=$1
game=$2
cp -r "$DIDO_SOUND_FIXTURES" "$game/fixtures"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:allocator_may_return_null=1"
. "$TESTLIB/check.sh"
expect_game_pass "the game's own checks pass" "$dido" "$game"
finish
