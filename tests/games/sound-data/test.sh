# The sound fixtures (tools/make_sound_fixtures.sh, written by the build) become the game's files.
# An allocation that cannot succeed must fail as it would outside the sanitizer.
dido=$1
game=$2
cp -r "$DIDO_SOUND_FIXTURES" "$game/fixtures"
. "$TESTLIB/check.sh"
refuse_large_allocations
expect_game_pass "the game's own checks pass" "$dido" "$game"
finish
