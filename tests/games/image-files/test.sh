# The shared image fixtures (tools/make_image_fixtures.py) become the game's files.
dido=$1
game=$2
cp -r "$TESTLIB/../fixtures/image" "$game/fixtures"
. "$TESTLIB/check.sh"
expect_game_pass "the game's own checks pass" "$dido" "$game"
finish
