# Many restarts in one process: the game counts its own boots.
. "$TESTLIB/check.sh"
DIDO_MAX_BOOT_CYCLES=20 expect_game_pass "no thread or event of a boot reaches the next" "$1" "$2"
finish
