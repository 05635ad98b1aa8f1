# The first termination signal asks the game to quit and it saves; a second
# one during the save ends the process. The save is then the whole old one or
# the whole new one, never less, and what the killed save left is cleared.
dido=$1 game=$2 tmp=$3
. "$TESTLIB/check.sh"

save="$DIDO_APP_HOME/Library/Application Support/DIDO/game"
mkdir -p "$save"
head -c 3000000 /dev/zero | tr '\0' O > "$tmp/old.dat"
head -c $((512 * 65536)) /dev/zero | tr '\0' N > "$tmp/new.dat"

# Waits up to 30 s for a line in the run's own output.
await() {
	for _ in $(seq 3000); do
		grep -qx "$1" "$out" 2> /dev/null && return 0
		kill -0 $pid 2> /dev/null || return 1
		sleep 0.01
	done
	return 1
}

runs=16 kept=0 replaced=0
for i in $(seq $runs); do
	with=write
	[ $((i % 2)) -eq 0 ] && with=file
	cp "$tmp/old.dat" "$save/save.dat"
	out="$tmp/out-$i.txt"
	SAVE_WITH=$with "$dido" "$game" > "$out" 2>&1 &
	pid=$!
	await booted && kill -TERM $pid
	await saving && kill -TERM $pid
	# A run that never got there is stopped for good.
	kill -0 $pid 2> /dev/null && ! grep -qx saving "$out" && kill -KILL $pid
	wait $pid
	status=$?
	if cmp -s "$save/save.dat" "$tmp/old.dat"; then
		kept=$((kept + 1))
	elif cmp -s "$save/save.dat" "$tmp/new.dat"; then
		replaced=$((replaced + 1))
	else
		cat "$out"
		check "run $i ($with): the save is the old or the new one, not $(stat -c %s "$save/save.dat") bytes" false
	fi
	check "run $i ($with): the second signal ended the process (exit $status)" '[ $status -eq 143 ]'
done
echo "$kept of $runs runs kept the old save, $replaced have the new one"

# The next run's first write clears what the killed saves left.
out="$tmp/out-last.txt"
SAVE_WITH=none DIDO_MAX_BOOT_CYCLES=1 "$dido" "$game" > "$out" 2>&1 &
pid=$!
await booted && kill -TERM $pid
wait $pid
ls -A "$save"
check "no temporary file is left behind" '[ "$(ls -A "$save" | sort | tr "\n" " ")" = "booted.txt save.dat " ]'
finish
