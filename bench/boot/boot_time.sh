#!/usr/bin/env bash
# Time from exec to the game's first dido.update, and from there to the
# process's exit (the shutdown), against bare LuaJIT running the same
# main.lua with a stub that calls update once. The first update reads the
# clock through the FFI and prints it; the script reads the clock just before
# the exec and just after the exit. The two take turns; the best of each is
# kept. A run that fails stops the benchmark.
# Usage: bench/boot/boot_time.sh <dido executable> [turns]
# With DIDO_BENCH_TABLE set, the figures are appended there as table rows.
set -euo pipefail
dido=$1
turns=${2:-21}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

mkdir -p "$tmp/game"
cat > "$tmp/game/conf.lua" <<'LUA'
function dido.conf(t) t.window = false end
LUA
cat > "$tmp/game/main.lua" <<'LUA'
local ffi = require("ffi")
ffi.cdef("struct bench_timespec { long sec, nsec; }; int clock_gettime(int, struct bench_timespec *);")
function dido.update()
	local t = ffi.new("struct bench_timespec")
	ffi.C.clock_gettime(0, t)
	io.write(string.format("first update at %d.%06d\n", tonumber(t.sec), tonumber(t.nsec) / 1000))
	io.flush()
	os.exit(0, true)
end
LUA
cat > "$tmp/bare.lua" <<'LUA'
dido = {}
dofile(arg[1] .. "/main.lua")
dido.update(0)
LUA

export DIDO_APP_HOME="$tmp/home" SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null

# Microseconds from the exec to the first update, and from there to the exit;
# the run's own output is kept for a failure.
once() {
	local start end update
	start=${EPOCHREALTIME/./}
	if ! "$@" >"$tmp/out" 2>&1; then
		echo "boot benchmark: '$*' failed:" >&2
		cat "$tmp/out" >&2
		exit 1
	fi
	end=${EPOCHREALTIME/./}
	update=$(sed -n 's/^first update at \([0-9]*\)\.\([0-9]*\)$/\1\2/p' "$tmp/out")
	if [ -z "$update" ]; then
		echo "boot benchmark: '$*' never reached its first update:" >&2
		cat "$tmp/out" >&2
		exit 1
	fi
	echo $(( update - start )) $(( end - update ))
}

# Keeps the best of each side and the spread of the per-turn ratios, per figure.
results="$tmp/results"
: >"$results"
for i in $(seq "$turns"); do
	if (( i % 2 )); then
		e=$(once "$dido" "$tmp/game"); b=$(once luajit "$tmp/bare.lua" "$tmp/game")
	else
		b=$(once luajit "$tmp/bare.lua" "$tmp/game"); e=$(once "$dido" "$tmp/game")
	fi
	echo "$e $b" >>"$results"
done

report() {
	local name=$1 column=$2
	awk -v name="$name" -v c="$column" -v turns="$turns" -v table="${DIDO_BENCH_TABLE:-}" '{
		e = $(c); b = $(c + 2)
		if (NR == 1 || e < be) be = e
		if (NR == 1 || b < bb) bb = b
		r = b > 0 ? e / b : 0
		if (NR == 1 || r < lo) lo = r
		if (NR == 1 || r > hi) hi = r
	} END {
		printf "%s: dido %d us, bare luajit %d us, ratio %.2fx (best of %d turns each)\n", name, be, bb, be / bb, turns
		if (table != "")
			printf "%s\t%.2f ms/boot\t%.2f ms/boot\t%.2fx\t%.2f-%.2fx\t-\n", name, be / 1000, bb / 1000, be / bb, lo, hi >>table
	}' "$results"
}
report "boot to first update" 1
report "shutdown, first update to exit" 2
