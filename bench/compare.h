// Side-by-side figures: the engine and a raw baseline doing the same work take
// turns in one process (the order swaps every turn, so neither always runs on
// a warm cache), the best turn of each is kept, and the ratio of the bests is
// reported with the spread of the per-turn ratios. After every turn a check
// compares what the two sides made (a checksum, a count, the pixels): a
// figure whose sides did different work is failed, not reported. Every figure
// lands in one table printed when the program ends (and appended as
// tab-separated rows to $DIDO_BENCH_TABLE when set, for tools/bench.sh); the
// program's status is non-zero when any figure failed.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include <time.h>

namespace dido
{
namespace bench
{

typedef std::chrono::steady_clock Clock;

inline double secondsSince(Clock::time_point start)
{
	return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds one run of f takes.
template <typename F>
double timeOf(F &&f)
{
	Clock::time_point start = Clock::now();
	f();
	return secondsSince(start);
}

// The CPU seconds this thread spends in one run of f: for single-threaded
// work on a busy machine, where wall time also counts other programs' turns.
template <typename F>
double cpuTimeOf(F &&f)
{
	timespec a, b;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
	f();
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
	return (double) (b.tv_sec - a.tv_sec) + (double) (b.tv_nsec - a.tv_nsec) * 1e-9;
}

struct Figure
{
	std::string name;
	// Work items in one run (calls, bytes, messages), for the per-item columns.
	double items = 1;
	const char *unit = "op";
	// The worst acceptable ratio of engine time to raw time; 0 for a figure
	// shown for what it tells, with no goal of its own.
	double goal = 1.1;
	int turns = 7;
	// The sides return counts (page faults, say) rather than seconds: the
	// mean over the turns is kept, not the best.
	bool counts = false;
};

// CPU seconds so far of this process's threads of that name (-1 when there
// is none).
double threadCpu(const std::string &name);
// Waits up to a second for a thread of that name (a new thread names itself
// once it runs).
void waitForThread(const std::string &name);
// Times so far that threads of that name went to sleep of their own accord
// (-1 when there is none): how often a waker woke.
double threadWakes(const std::string &name);

// What tells two sides' work apart: empty when they did the same, otherwise
// what differs. Run after every turn, once both sides have run.
typedef std::function<std::string()> Check;

// The checks' usual texts: empty when equal, else "what: engine a, raw b; "
// (so several can be joined with +).
std::string same(const std::string &what, double engine, double raw);
std::string same(const std::string &what, const std::string &engine, const std::string &raw);
// Equal within a relative tolerance (sums of floats made in another order).
std::string near(const std::string &what, double engine, double raw, double tolerance);

// A side that cannot do its work throws this (a Lua error, say): the figure
// fails and the benchmarks after it still run.
struct Failure : std::runtime_error
{
	explicit Failure(const std::string &what) : std::runtime_error(what) {}
};

// Fails the running benchmark loudly: the message on standard error, the
// benchmark marked as failed and the program's status non-zero.
void fail(benchmark::State &state, const std::string &message);

// Each side returns the seconds its run took, so it can leave set-up and
// tear-down out of the timing; wrap plain work in timeOf.
void compare(benchmark::State &state, const Figure &figure, const std::function<double()> &engine,
	const std::function<double()> &raw, const Check &check);

// Adds a row measured elsewhere (the boot script's, say).
void record(const Figure &figure, double engineSeconds, double rawSeconds, double lo, double hi);

} // bench
} // dido

// One google-benchmark iteration holds every turn of a figure.
#define DIDO_FIGURE(fn) BENCHMARK(fn)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime()
