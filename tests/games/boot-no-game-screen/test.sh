# The no-game screen, run by the test executable so the game can press keys
# and touch the screen as the device would. The first double tap is answered
# "Cancel", the second "OK".
dido=$1 game=$2 tmp=$3
. "$TESTLIB/check.sh"
DIDO_MESSAGEBOX_REPLY=2,1 expect_game_pass "the screen's own checks pass" "$dido" "$game"
cat "$DIDO_MESSAGEBOX_LOG"
check "asked twice to leave, with OK and Cancel" \
	'[ "$(grep -c "title=\"Exit No-Game Screen\" message=\"\" buttons=\"OK\"+enter,\"Cancel\"+escape$" "$DIDO_MESSAGEBOX_LOG")" -eq 2 ]'
finish
