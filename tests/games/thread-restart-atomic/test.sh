# Several boots in one process, each ended while its threads wait.
. "$TESTLIB/check.sh"
DIDO_MAX_BOOT_CYCLES=4 expect_game_pass "every boot ends and the next begins" timeout -s KILL 60 "$1" "$2"
finish
