#!/usr/bin/env bash
# Runs the game and checks what the platform layer logged for it.
dido=$1
game=$2
scratch=$3
unset DIDO_OPENURL_SCHEMES

. "$TESTLIB/check.sh"
GAME_STDERR="$scratch/log.txt" expect_game_pass "the game's own checks pass" "$dido" "$game"
cat "$scratch/log.txt" >&2
[ "$failed" -eq 0 ] || exit 1

fail=0
expect() {
	local count
	count=$(grep -cxF -- "$1" "$scratch/log.txt")
	if [ "$count" != "$2" ]; then
		echo "FAIL log: '$1' appears $count times, expected $2"
		fail=1
	fi
}
expect "openURL http://example.com/" 1
expect "openURL https://example.com/" 1
expect "vibrate 4095" 2
if grep -q -e "foo:bar" -e "passwd" -e "not a url" "$scratch/log.txt"; then
	echo "FAIL log: a refused URL was logged"
	fail=1
fi
exit $fail
