# The damaged file is a seed of the Vorbis fuzz target, which found it (from
# the sound fixtures, shrunk with its -minimize_crash).
dido=$1
game=$2
cp "$TESTLIB/../fuzz/sound/corpus/damaged-seek.ogg" "$game/"
. "$TESTLIB/check.sh"
expect_game_pass "the game's own checks pass" "$dido" "$game"
finish
