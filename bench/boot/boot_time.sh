#!/usr/bin/env bash
# Time from exec to the game's first dido.update, against bare LuaJIT running
# the same main.lua with a stub that calls update once. The two take turns;
# the best of each is kept. A run that fails stops the benchmark.
# Usage: bench/boot/boot_time.sh <dido executable> [turns]
# With DIDO_BENCH_TABLE set, the figure is appended there as a table row.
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
function dido.update() os.exit(0, true) end
LUA
cat > "$tmp/bare.lua" <<'LUA'
dido = {}
dofile(arg[1] .. "/main.lua")
dido.update(0)
LUA

export DIDO_APP_HOME="$tmp/home" SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null

# Microseconds one run takes; the run's own output is kept for a failure.
once() {
	local start end
	start=$(date +%s%N)
	if ! "$@" >"$tmp/out" 2>&1; then
		echo "boot benchmark: '$*' failed:" >&2
		cat "$tmp/out" >&2
		exit 1
	fi
	end=$(date +%s%N)
	echo $(( (end - start) / 1000 ))
}

best_engine=0 best_bare=0 lo=0 hi=0
for i in $(seq "$turns"); do
	if (( i % 2 )); then
		e=$(once "$dido" "$tmp/game"); b=$(once luajit "$tmp/bare.lua" "$tmp/game")
	else
		b=$(once luajit "$tmp/bare.lua" "$tmp/game"); e=$(once "$dido" "$tmp/game")
	fi
	read -r best_engine best_bare lo hi < <(awk -v e="$e" -v b="$b" -v be="$best_engine" -v bb="$best_bare" -v lo="$lo" -v hi="$hi" 'BEGIN {
		r = e / b
		if (be == 0 || e < be) be = e
		if (bb == 0 || b < bb) bb = b
		if (lo == 0 || r < lo) lo = r
		if (r > hi) hi = r
		print be, bb, lo, hi }')
done

ratio=$(awk -v e="$best_engine" -v b="$best_bare" 'BEGIN { printf "%.2f", e / b }')
echo "boot to first update: dido ${best_engine} us, bare luajit ${best_bare} us, ratio ${ratio}x (best of $turns turns each)"
if [ -n "${DIDO_BENCH_TABLE:-}" ]; then
	awk -v e="$best_engine" -v b="$best_bare" -v lo="$lo" -v hi="$hi" 'BEGIN {
		printf "boot to first update\t%.2f ms/boot\t%.2f ms/boot\t%.2fx\t%.2f-%.2fx\t-\n", e / 1000, b / 1000, e / b, lo, hi }' >>"$DIDO_BENCH_TABLE"
fi
