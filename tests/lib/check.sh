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

# Runs the engine with the given arguments COUNT times, one boot cycle each,
# for a game that ends with a plain os.exit while other threads still work:
# each run must print the line LINE and exit with 0. A fault on another thread
# may be cut short by the exit, so a sanitizer's report counts as well as the
# status. The game's Lua state is left open, so the leak check is off.
expect_clean_exits() {
	local count=$1 line=$2 run out rc clean
	shift 2
	for run in $(seq "$count"); do
		out=$(ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" DIDO_MAX_BOOT_CYCLES=1 timeout 60 "$@" 2>&1)
		rc=$?
		clean=no
		[ $rc -eq 0 ] && printf '%s\n' "$out" | grep -qxF "$line" &&
			! printf '%s\n' "$out" | grep -qE "Sanitizer|runtime error" && clean=yes
		check "run $run: $line, then a clean exit" '[ $clean = yes ]'
		[ $clean = yes ] || printf '%s\n' "$out" | tail -30
	done
}

# Runs the engine in the background, its output to FILE, until a line of FILE
# matches PATTERN (or 120 s pass, or it ends), then asks it to quit with
# SIGTERM and waits: its exit status is left in $status. The wait is long
# for the sanitized build on a loaded machine: mounting the largest test
# archives takes seconds there.
run_until_line() {
	local file=$1 pattern=$2 pid
	shift 2
	"$@" > "$file" 2>&1 &
	pid=$!
	for _ in $(seq 2400); do
		grep -qE "$pattern" "$file" && break
		kill -0 $pid 2>/dev/null || break
		sleep 0.05
	done
	kill -TERM $pid 2>/dev/null
	wait $pid
	status=$?
}

# Mounts a 256 KiB tmpfs on DIR (made if missing) for a game to fill, and
# unmounts it when the test ends. Mounting needs root: where it is impossible
# the test is skipped (exit 77).
mount_small_disk() {
	local dir=$1
	mkdir -p "$dir"
	if ! mount -t tmpfs -o size=256k tmpfs "$dir" 2> "$dir.mount.txt"; then
		echo "SKIPPED: no tmpfs could be mounted on $dir: $(cat "$dir.mount.txt")"
		exit 77
	fi
	trap "umount '$dir'" EXIT
}
