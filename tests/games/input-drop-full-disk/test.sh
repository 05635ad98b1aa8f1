# The dropped document's folder is a 256 KiB tmpfs the game fills. Mounting
# needs root; where it is impossible the test is skipped.
dido=$1 game=$2 tmp=$3
. "$TESTLIB/check.sh"

disk="$tmp/disk"
mount_small_disk "$disk"

DROP_DIR="$disk" DIDO_MAX_BOOT_CYCLES=1 expect_game_pass "the game's own checks pass" "$dido" "$game"
ls -A "$disk"
check "no temporary file is left behind" '[ "$(ls -A "$disk")" = "doc.txt" ]'
finish
