# Files built to hurt a decoder (tools/make_hostile_images.py) become the
# game's files. Under the sanitizer no single allocation may pass 64 MiB: a
# larger one fails, and the error it causes fails the game's checks.
dido=$1
game=$2
python3 "$TESTLIB/../../tools/make_hostile_images.py" "$game/hostile" || exit 1
. "$TESTLIB/check.sh"
refuse_large_allocations 64
expect_game_pass "the game's own checks pass" "$dido" "$game"
finish
