# A game file past 2 GiB (sparse, so it costs no disk), with a mark at the
# end of each stretch the game reads: reads and writes of that size go through
# more than one system transfer.
dido=$1 game=$2
. "$TESTLIB/check.sh"
# The game writes a real (not sparse) 2.2 GB copy into its save folder.
room=$(df -Pk "$game" | awk 'NR == 2 { print $4 }')
if [ "$room" -lt $((6 * 1024 * 1024)) ]; then
	echo "SKIPPED: $((room / 1024)) MiB free beside the game, the copy needs 2.2 GB"
	exit 77
fi
python3 - "$game/big.bin" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    for offset, mark in ((2147483000 - 4, b"MID!"), (2200000000 - 4, b"END!")):
        f.seek(offset)
        f.write(mark)
PY
expect_game_pass "the game's own checks pass" "$dido" "$game"
finish
