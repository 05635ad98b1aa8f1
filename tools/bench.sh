#!/usr/bin/env bash
# Builds the benchmarks in Release, runs every one and prints one table:
# figure, engine, raw, ratio (engine time / raw time, best turns), the spread
# of the per-turn ratios, and the goal. Extra arguments go to dido_bench
# (--benchmark_filter=... runs some). The full output is kept in
# build/bench/bench.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDIDO_BENCH=ON -DDIDO_TESTS=OFF >/dev/null
cmake --build "$build" >/dev/null

table=$(mktemp)
trap 'rm -f "$table"' EXIT
status=0
DIDO_BENCH_TABLE="$table" "$build/bench/dido_bench" "$@" >"$build/bench.log" 2>&1 || status=$?
if [ "$#" -eq 0 ]; then
	DIDO_BENCH_TABLE="$table" "$root/bench/boot/boot_time.sh" "$build/dido" >>"$build/bench.log" 2>&1 || status=$?
fi

{
	printf 'figure\tengine\traw\tratio\tspread\tgoal\n'
	cat "$table"
} | awk -F'\t' '{
	missed = ""
	if (NR > 1 && $6 != "-" && ($4 + 0) > ($6 + 0)) missed = "  missed"
	printf "%-44s %16s %16s %7s %13s %6s%s\n", $1, $2, $3, $4, $5, $6, missed
}'
[ "$status" -eq 0 ] || echo "a benchmark failed (status $status): see $build/bench.log" >&2
exit "$status"
