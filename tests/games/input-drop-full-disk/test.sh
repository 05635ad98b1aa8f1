# The dropped document's folder is a 256 KiB tmpfs the game fills. Mounting
# needs root; where it is impossible the test is skipped.
dido=$1 game=$2 tmp=$3
. "$TESTLIB/check.sh"

disk="$tmp/disk"
mkdir -p "$disk"
if ! mount -t tmpfs -o size=256k tmpfs "$disk" 2> "$tmp/mount.txt"; then
	echo "SKIPPED: no tmpfs could be mounted for the full folder: $(cat "$tmp/mount.txt")"
	exit 77
fi
trap 'umount "$disk"' EXIT

DROP_DIR="$disk" DIDO_MAX_BOOT_CYCLES=1 expect_game_pass "the game's own checks pass" "$dido" "$game"
ls -A "$disk"
check "no temporary file is left behind" '[ "$(ls -A "$disk")" = "doc.txt" ]'
finish
