#!/usr/bin/env bash
# Builds the benchmarks in Release, runs every one and prints one table:
# figure, engine, raw, ratio (engine time / raw time, best turns), the spread
# of the per-turn ratios, and the goal. Extra arguments go to dido_bench
# (--benchmark_filter=... runs some). Each benchmark runs in a process of its
# own, so one that fails (or crashes) does not stop the others; the failures
# are listed at the end and make the status non-zero. The full output is kept
# in build/bench/bench.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDIDO_BENCH=ON -DDIDO_TESTS=OFF >/dev/null
cmake --build "$build" >/dev/null

bench="$build/bench/dido_bench"
log="$build/bench.log"
table=$(mktemp)
trap 'rm -f "$table"' EXIT
: >"$log"
failures=()
while IFS= read -r name; do
	[ -n "$name" ] || continue
	# The name as a regular expression matching it alone.
	pattern=$(printf '%s' "$name" | sed 's/[][\.*^$+?(){}|]/\\&/g')
	rows=$(wc -l <"$table")
	status=0
	DIDO_BENCH_TABLE="$table" "$bench" "$@" --benchmark_filter="^${pattern}\$" >>"$log" 2>&1 || status=$?
	if [ "$status" -ne 0 ]; then
		failures+=("$name (status $status)")
		# One that ended before writing its failed figure still gets a row.
		tail -n +"$((rows + 1))" "$table" | grep -q $'\tFAILED\t' ||
			printf '%s\tFAILED\t-\t-\t-\t-\n' "$name" >>"$table"
	fi
done < <("$bench" "$@" --benchmark_list_tests)
if [ "$#" -eq 0 ]; then
	status=0
	DIDO_BENCH_TABLE="$table" "$root/bench/boot/boot_time.sh" "$build/dido" >>"$log" 2>&1 || status=$?
	[ "$status" -eq 0 ] || failures+=("bench/boot/boot_time.sh (status $status)")
fi

{
	printf 'figure\tengine\traw\tratio\tspread\tgoal\n'
	cat "$table"
} | awk -F'\t' '{
	missed = ""
	if (NR > 1 && $2 != "FAILED" && $6 != "-" && ($4 + 0) > ($6 + 0)) missed = "  missed"
	printf "%-44s %16s %16s %7s %13s %6s%s\n", $1, $2, $3, $4, $5, $6, missed
}' | tee -a "$log"
if [ "${#failures[@]}" -gt 0 ]; then
	{
		echo
		echo "${#failures[@]} benchmark(s) failed:"
		printf '  %s\n' "${failures[@]}"
		grep -h 'BENCHMARK FAILED\|PANIC\|ERROR OCCURRED' "$log" | grep -v 'needs a server' | sed 's/^/    /' || true
	} | tee -a "$log" >&2
	exit 1
fi
