. "$TESTLIB/check.sh"
expect_game_pass "the game's own checks pass" "$1" "$2"
finish
