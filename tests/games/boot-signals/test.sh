#!/usr/bin/env bash
# A termination signal asks the game to quit, which boots it again; a second
# one ends the process.
dido=$1 game=$2 tmp=$3
. "$TESTLIB/check.sh"

"$dido" "$game" > "$tmp/out.txt" 2>&1 &
pid=$!

# Waits up to 20 s for the output to hold the line N times.
await() {
	for _ in $(seq 400); do
		[ "$(grep -cx "$1" "$tmp/out.txt")" -ge "$2" ] && return 0
		sleep 0.05
	done
	return 1
}

await booted 1
kill -TERM $pid
await booted 2
kill -TERM $pid
wait $pid
status=$?
cat "$tmp/out.txt"
check "the first signal reaches the game as a quit" 'grep -qx "quit asked" "$tmp/out.txt"'
check "and the game boots again" '[ "$(grep -cx booted "$tmp/out.txt")" -eq 2 ]'
check "the second ends the process by the signal" '[ $status -eq 143 ]'
finish
