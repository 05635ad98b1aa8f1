# The save folder is a 256 KiB tmpfs the game fills. Mounting needs root; where
# it is impossible the test is skipped.
dido=$1 game=$2 tmp=$3
. "$TESTLIB/check.sh"

save="$DIDO_APP_HOME/Library/Application Support/DIDO/game"
mount_small_disk "$save"

DIDO_MAX_BOOT_CYCLES=1 expect_game_pass "the game's own checks pass" "$dido" "$game"
finish
