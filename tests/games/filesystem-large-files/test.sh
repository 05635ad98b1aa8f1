# A game file past 2 GiB (sparse, so it costs no disk), with a mark at the
# end of each stretch the game reads: reads and writes of that size go through
# more than one system transfer.
dido=$1 game=$2
. "$TESTLIB/check.sh"
python3 - "$game/big.bin" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    for offset, mark in ((2147483000 - 4, b"MID!"), (2200000000 - 4, b"END!")):
        f.seek(offset)
        f.write(mark)
PY
expect_game_pass "the game's own checks pass" "$dido" "$game"
finish
