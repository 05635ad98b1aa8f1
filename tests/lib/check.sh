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

# From here on the sanitizer's allocator refuses what it cannot give (and,
# given a size in MiB, any single allocation past it), as a device out of
# memory does: the engine must turn that into a Lua error.
refuse_large_allocations() {
	export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_may_return_null=1${1:+:max_allocation_size_mb=$1}"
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

# Runs the engine in the background, its output to FILE, until a line of FILE
# matches PATTERN (or 30 s pass, or it ends), then asks it to quit with
# SIGTERM and waits: its exit status is left in $status.
run_until_line() {
	local file=$1 pattern=$2 pid
	shift 2
	"$@" > "$file" 2>&1 &
	pid=$!
	for _ in $(seq 600); do
		grep -qE "$pattern" "$file" && break
		kill -0 $pid 2>/dev/null || break
		sleep 0.05
	done
	kill -TERM $pid 2>/dev/null
	wait $pid
	status=$?
}
