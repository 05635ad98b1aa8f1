#!/usr/bin/env bash
# Time from exec to the game's first dido.update, and from there to the
# process's exit (the shutdown), against bare LuaJIT running the same
# main.lua with a stub that calls update once; and a restart (the game quits
# on its first update, and the engine boots it again) from the quit to the
# next first update, against bare LuaJIT's start. The updates read the clock
# through the FFI and print it; the script reads the clock just before the
# exec and just after the exit. The two take turns; the best of each is kept.
# A run that fails stops the benchmark.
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
ffi.cdef[[
struct bench_timespec { long sec, nsec; };
int clock_gettime(int, struct bench_timespec *);
int setenv(const char *, const char *, int);
]]
local function stamp(what)
	local t = ffi.new("struct bench_timespec")
	ffi.C.clock_gettime(0, t)
	io.write(string.format("%s at %d.%06d\n", what, tonumber(t.sec), tonumber(t.nsec) / 1000))
	io.flush()
end
function dido.update()
	-- With BENCH_RESTART set, the first boot quits and the next one exits.
	if os.getenv("BENCH_RESTART") == "1" then
		stamp("quit")
		ffi.C.setenv("BENCH_RESTART", "2", 1)
		dido.event.quit()
		return
	end
	stamp("first update")
	os.exit(0, true)
end
LUA
cat > "$tmp/bare.lua" <<'LUA'
dido = {}
dofile(arg[1] .. "/main.lua")
dido.update(0)
LUA

export DIDO_APP_HOME="$tmp/home" SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null

# The microseconds a stamp of the run's output shows ("first update" or "quit").
stamp() {
	sed -n "s/^$1 at \([0-9]*\)\.\([0-9]*\)\$/\1\2/p" "$tmp/out"
}

# Microseconds from the exec to the first update, and from there to the exit;
# with BENCH_RESTART=1, also from the quit to the next boot's first update.
# The run's own output is kept for a failure.
once() {
	local start end update quit
	start=${EPOCHREALTIME/./}
	if ! "$@" >"$tmp/out" 2>&1; then
		echo "boot benchmark: '$*' failed:" >&2
		cat "$tmp/out" >&2
		exit 1
	fi
	end=${EPOCHREALTIME/./}
	update=$(stamp "first update")
	quit=$(stamp quit)
	if [ -z "$update" ] || { [ "${BENCH_RESTART:-}" = 1 ] && [ -z "$quit" ]; }; then
		echo "boot benchmark: '$*' never reached its first update:" >&2
		cat "$tmp/out" >&2
		exit 1
	fi
	if [ -n "$quit" ]; then
		echo $(( update - quit ))
	else
		echo $(( update - start )) $(( end - update ))
	fi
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
	r=$(BENCH_RESTART=1 once "$dido" "$tmp/game")
	echo "$e $b $r" >>"$results"
done

# The figure from the engine's column and the bare one.
report() {
	local name=$1 column=$2 bare=$3
	awk -v name="$name" -v c="$column" -v bc="$bare" -v turns="$turns" -v table="${DIDO_BENCH_TABLE:-}" '{
		e = $(c); b = $(bc)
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
report "boot to first update" 1 3
report "shutdown, first update to exit" 2 4
# Shown against a fresh interpreter's start, the least a restart could cost.
report "restart, quit to the next first update" 5 3
