#!/usr/bin/env bash
# The frame kinds run as a game by the real executable, as a player meets
# them: page faults and CPU time (every thread's, the driver's included) per
# frame, read by the game itself from getrusage between frames 100 and 400.
# The heap of a process that has run nothing else is what decides whether
# the driver's allocations fault, so this runs apart from dido_bench.
# Given more than one executable (another build of the engine), each kind's
# figures stand side by side, with the CPU time as a ratio to the first's.
# Median of three runs each.
# Usage: bench/graphics/frame_faults.sh <dido executable> [<dido executable> ...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
[ "$#" -ge 1 ] || { echo "usage: $0 <dido executable> [...]" >&2; exit 2; }

mkdir -p "$tmp/game"
cp "$here/frame_kinds.lua" "$tmp/game/"
cat > "$tmp/game/conf.lua" <<'LUA'
function dido.conf(t)
	t.window.width, t.window.height, t.window.vsync = 256, 256, false
end
LUA
cat > "$tmp/game/main.lua" <<'LUA'
local ffi = require("ffi")
ffi.cdef[[
struct bench_rusage { long utime[2], stime[2], maxrss, ixrss, idrss, isrss, minflt, majflt, rest[10]; };
int getrusage(int, struct bench_rusage *);
]]
require("frame_kinds")
textures = kindTextures()
font = dido.graphics.newFont(dido.font.newRasterizer())
kindObjects()
local kind, n, from = os.getenv("BENCH_KIND"), 0, nil
local function usage()
	local u = ffi.new("struct bench_rusage")
	ffi.C.getrusage(0, u)
	local cpu = tonumber(u.utime[0] + u.stime[0]) + tonumber(u.utime[1] + u.stime[1]) / 1e6
	return tonumber(u.minflt), cpu
end
function dido.draw()
	kinds[kind]()
	n = n + 1
	if n == 100 then
		from = {usage()}
	elseif n == 400 then
		local faults, cpu = usage()
		print(string.format("figures %d %.3f", (faults - from[1]) / 300, (cpu - from[2]) * 1000 / 300))
		os.exit(0)
	end
end
LUA

export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export DIDO_APP_HOME="$tmp/home" DIDO_MAX_BOOT_CYCLES=1

# The median run's "faults ms" of one executable and kind.
figures() {
	for run in 1 2 3; do
		BENCH_KIND=$2 "$1" "$tmp/game" 2>/dev/null | awk '/^figures /{print $2, $3}'
	done | sort -n -k2 | sed -n 2p
}

printf '%-10s' "kind"
for dido in "$@"; do printf "  %-28.28s" "${dido: -28}"; done
printf '\n'
for kind in switching colors text tiles shapes; do
	printf '%-10s' "$kind"
	first=""
	for dido in "$@"; do
		read -r faults ms < <(figures "$dido" "$kind") || { echo " (the game failed on $dido)"; exit 1; }
		first=${first:-$ms}
		printf '  %5d faults %7.3f ms %5.2fx' "$faults" "$ms" "$(echo "$ms / $first" | bc -l)"
	done
	printf '\n'
done
