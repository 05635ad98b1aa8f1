# The sound and video fixtures (written by the build) become the game's files.
# The game ends with a plain os.exit while the workers run; it runs several
# times (DIDO_EXIT_RUNS, 8 by default), since a worker left running only
# sometimes meets OpenAL's teardown.
dido=$1
game=$2
cp -r "$DIDO_SOUND_FIXTURES" "$game/fixtures"
cp "$DIDO_VIDEO_FIXTURES/av.ogv" "$game/fixtures/"
. "$TESTLIB/check.sh"
# A plain os.exit leaves the game's Lua state open: the leak check would
# report only that.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
for run in $(seq "${DIDO_EXIT_RUNS:-8}"); do
	out=$(DIDO_MAX_BOOT_CYCLES=1 timeout 60 "$dido" "$game" 2>&1)
	rc=$?
	check "run $run exits with status 0" '[ $rc -eq 0 ] && printf "%s\n" "$out" | grep -qE "^exiting with [1-9][0-9]* sources playing$"'
	[ $rc -eq 0 ] || printf '%s\n' "$out" | tail -30
done
finish
