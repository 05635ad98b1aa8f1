# The game ends with a plain os.exit while its threads work; it runs several
# times, since a thread only sometimes meets what the exit tears down.
dido=$1
game=$2
. "$TESTLIB/check.sh"
# A plain os.exit leaves the Lua states open: the leak check would report
# only that.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
for run in $(seq "${DIDO_EXIT_RUNS:-8}"); do
	out=$(DIDO_MAX_BOOT_CYCLES=1 timeout 60 "$dido" "$game" 2>&1)
	rc=$?
	check "run $run exits with status 0" '[ $rc -eq 0 ] && printf "%s\n" "$out" | grep -qx "exiting with 5 threads working"'
	[ $rc -eq 0 ] || printf '%s\n' "$out" | tail -30
done
finish
