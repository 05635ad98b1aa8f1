#!/usr/bin/env bash
# The frame kinds run as a game by the real executable, as a player meets
# them: page faults and CPU time per frame (every thread's, the driver's
# rasterizer included, and the main thread's alone), read by the game itself
# from getrusage between frames 100 and 400.
# The heap of a process that has run nothing else is what decides whether
# the driver's allocations fault, so this runs apart from dido_bench.
# Given more than one executable (another build of the engine), each kind's
# figures stand side by side, with the CPU times as ratios to the first's.
# Median of three runs each.
# Usage: bench/graphics/frame_faults.sh <dido executable> [<dido executable> ...]
# BENCH_KINDS="switching text" runs some of the kinds; the GL profile is the
# executable's (DIDO_GRAPHICS_USE_OPENGLES=1 asks for OpenGL ES).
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
	-- OpenAL's mixer would count its own time.
	t.modules.audio, t.modules.sound = false, false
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
-- Faults, CPU seconds of every thread, of this (the main) thread alone.
local function usage()
	local all, main = ffi.new("struct bench_rusage"), ffi.new("struct bench_rusage")
	ffi.C.getrusage(0, all)
	ffi.C.getrusage(1, main)
	local function cpu(u) return tonumber(u.utime[0] + u.stime[0]) + tonumber(u.utime[1] + u.stime[1]) / 1e6 end
	return tonumber(all.minflt), cpu(all), cpu(main)
end
function dido.draw()
	kinds[kind]()
	n = n + 1
	if n == 100 then
		from = {usage()}
	elseif n == 400 then
		local faults, cpu, main = usage()
		print(string.format("figures %d %.3f %.3f", (faults - from[1]) / 300, (cpu - from[2]) * 1000 / 300,
			(main - from[3]) * 1000 / 300))
		os.exit(0)
	end
end
LUA

export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export DIDO_APP_HOME="$tmp/home" DIDO_MAX_BOOT_CYCLES=1

# The median run's (by all threads' time) "faults ms main-ms" of one executable and kind.
figures() {
	for run in 1 2 3; do
		BENCH_KIND=$2 "$1" "$tmp/game" 2>/dev/null | awk '/^figures /{print $2, $3, $4}'
	done | sort -n -k2 | sed -n 2p
}

printf '%-10s' "kind"
for dido in "$@"; do
	label=$dido
	[ "${#label}" -le 50 ] || label="...${label: -47}"
	printf '  %-50s' "$label"
done
printf '\n'
for kind in ${BENCH_KINDS:-switching colors text tiles shapes}; do
	printf '%-10s' "$kind"
	first="" firstMain=""
	for dido in "$@"; do
		read -r faults ms main < <(figures "$dido" "$kind") || { echo " (the game failed on $dido)"; exit 1; }
		first=${first:-$ms} firstMain=${firstMain:-$main}
		printf '  %6d faults %7.3f ms %5.2fx main %7.3f ms %5.2fx' "$faults" "$ms" \
			"$(awk -v a="$ms" -v b="$first" 'BEGIN { print a / b }')" "$main" \
			"$(awk -v a="$main" -v b="$firstMain" 'BEGIN { print a / b }')"
	done
	printf '\n'
done
