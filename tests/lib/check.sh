# Shell side of the test rig for a game's test.sh: check NAME CONDITION, then finish.
passed=0
failed=0

check() {
	if eval "$2"; then
		passed=$((passed + 1))
	else
		failed=$((failed + 1))
		echo "FAIL $1"
	fi
}

finish() {
	echo "$passed passed, $failed failed"
	[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
}

# Runs the engine with the given arguments for a few boot cycles at most and
# checks that the game reported "N passed, 0 failed" and the engine exited 0.
# Its standard error goes to $GAME_STDERR when that is set.
expect_game_pass() {
	local name=$1
	shift
	local out rc
	out=$(DIDO_MAX_BOOT_CYCLES=${DIDO_MAX_BOOT_CYCLES:-10} "$@" 2> "${GAME_STDERR:-/dev/stderr}")
	rc=$?
	printf '%s\n' "$out"
	check "$name" '[ $rc -eq 0 ] && printf "%s\n" "$out" | grep -qE "^[0-9]+ passed, 0 failed$"'
}
