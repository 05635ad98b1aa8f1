/*
 * Compares an engine side with a raw side doing the same work, turn by turn, and reports the ratio
 * of their costs. compare() times both sides, has the caller's check confirm they did equal work,
 * and passes the result to record() or recordFailure(), which add a row to one shared table. That
 * table prints itself when the process exits normally, and the failed flag becomes the exit code.
 * The thread helpers read Linux's /proc, so a figure can also measure a thread it does not run
 * itself.
 */
#include "compare.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace dido
{
namespace bench
{

namespace
{

struct Row
{
	Figure figure;
	// lo and hi are the smallest and largest engine/raw ratio of a single turn. When failure is
	// set, these four are zeros and are not printed.
	double engine, raw, lo, hi;
	std::string failure;
};

bool failed = false;

// Per item, scaled to a readable unit.
std::string perItem(double seconds, const Figure &f)
{
	// For example, 0.002 s over 20000 calls is 1e-7 s, shown as 100.0 ns/call. For a figure that
	// counts, the value is a count and not a time, so it gets no time unit.
	double s = seconds / f.items;
	char buf[64];
	if (f.counts)
		snprintf(buf, sizeof(buf), "%.0f %ss", s, f.unit);
	else if (s < 1e-6)
		snprintf(buf, sizeof(buf), "%.1f ns/%s", s * 1e9, f.unit);
	else if (s < 1e-3)
		snprintf(buf, sizeof(buf), "%.2f us/%s", s * 1e6, f.unit);
	else
		snprintf(buf, sizeof(buf), "%.2f ms/%s", s * 1e3, f.unit);
	return buf;
}

std::string goalText(const Figure &f)
{
	if (f.goal <= 0)
		return "-";
	char buf[32];
	snprintf(buf, sizeof(buf), "%.2fx", f.goal);
	return buf;
}

struct Table
{
	std::vector<Row> rows;

	// Runs when the static in table() is destroyed, after main returns; an abort would lose the
	// printout.
	~Table()
	{
		if (rows.empty())
			return;
		printf("\n%-44s %16s %16s %7s %13s %6s\n", "figure", "engine", "raw", "ratio", "spread", "goal");
		for (const Row &r : rows)
		{
			if (!r.failure.empty())
			{
				printf("%-44s FAILED: %s\n", r.figure.name.c_str(), r.failure.c_str());
				continue;
			}
			double ratio = r.engine / r.raw;
			printf("%-44s %16s %16s %6.2fx %5.2f-%5.2fx %6s%s\n", r.figure.name.c_str(), perItem(r.engine, r.figure).c_str(),
				perItem(r.raw, r.figure).c_str(), ratio, r.lo, r.hi, goalText(r.figure).c_str(),
				r.figure.goal <= 0 || ratio <= r.figure.goal ? "" : "  missed");
		}
	}
};

Table &table()
{
	static Table t;
	return t;
}

// The row of a figure whose sides could not be compared.
void recordFailure(const Figure &figure, const std::string &why)
{
	table().rows.push_back({figure, 0, 0, 0, 0, why});
	// Appends, so several runs can share one file. A failed row keeps the six tab-separated fields
	// of record().
	if (const char *path = getenv("DIDO_BENCH_TABLE"))
	{
		if (FILE *f = fopen(path, "a"))
		{
			fprintf(f, "%s\tFAILED\t-\t-\t-\t%s\n", figure.name.c_str(), goalText(figure).c_str());
			fclose(f);
		}
	}
}

} // anonymous

void record(const Figure &figure, double engine, double raw, double lo, double hi)
{
	table().rows.push_back({figure, engine, raw, lo, hi, ""});
	if (const char *path = getenv("DIDO_BENCH_TABLE"))
	{
		if (FILE *f = fopen(path, "a"))
		{
			fprintf(f, "%s\t%s\t%s\t%.2fx\t%.2f-%.2fx\t%s\n", figure.name.c_str(), perItem(engine, figure).c_str(),
				perItem(raw, figure).c_str(), engine / raw, lo, hi, goalText(figure).c_str());
			fclose(f);
		}
	}
}

namespace
{

// The sum of read(task folder) over this process's threads of that name, or
// -1 when there is none.
template <typename F>
double sumOverThreads(const std::string &name, F read)
{
	// Stays -1 until a thread matches, so a thread that has used nothing (0) differs from no
	// thread at all.
	double total = -1;
	DIR *dir = opendir("/proc/self/task");
	if (dir == nullptr)
		return total;
	while (dirent *e = readdir(dir))
	{
		std::string base = std::string("/proc/self/task/") + e->d_name;
		std::ifstream comm(base + "/comm");
		std::string line;
		// A thread that ended since readdir has no comm to read and is skipped. Linux keeps at
		// most 15 characters of a thread's name, so a longer name never matches.
		if (!std::getline(comm, line) || line != name)
			continue;
		total = (total < 0 ? 0 : total) + read(base);
	}
	closedir(dir);
	return total;
}

} // anonymous

// From the scheduler's nanosecond count: the tick counts of stat are far too
// coarse here.
double threadCpu(const std::string &name)
{
	return sumOverThreads(name, [](const std::string &base) {
		std::ifstream sched(base + "/schedstat");
		double ns = 0;
		sched >> ns;
		return ns * 1e-9;
	});
}

void waitForThread(const std::string &name)
{
	// Gives up after about a second without reporting it; threadCpu() then still returns -1.
	for (int i = 0; i < 1000 && threadCpu(name) < 0; i++)
		usleep(1000);
}

double threadWakes(const std::string &name)
{
	return sumOverThreads(name, [](const std::string &base) {
		std::ifstream status(base + "/status");
		std::string line;
		const std::string key = "voluntary_ctxt_switches:";
		// The key must start the line, because nonvoluntary_ctxt_switches contains it too.
		while (std::getline(status, line))
			if (line.compare(0, key.size(), key) == 0)
				return atof(line.c_str() + key.size());
		return 0.0;
	});
}

// Empty means equal. The closing "; " lets a check join several results with +; compare() trims
// the last one.
std::string same(const std::string &what, double engine, double raw)
{
	if (engine == raw)
		return "";
	char buf[128];
	snprintf(buf, sizeof(buf), ": engine %.17g, raw %.17g; ", engine, raw);
	return what + buf;
}

std::string same(const std::string &what, const std::string &engine, const std::string &raw)
{
	if (engine == raw)
		return "";
	return what + ": engine \"" + engine + "\", raw \"" + raw + "\"; ";
}

std::string near(const std::string &what, double engine, double raw, double tolerance)
{
	// The tolerance is relative to the larger side: at 0.05, 100 against 96 passes and 100 against
	// 94 does not.
	if (std::fabs(engine - raw) <= tolerance * std::max(std::fabs(engine), std::fabs(raw)))
		return "";
	char buf[160];
	snprintf(buf, sizeof(buf), ": engine %.9g, raw %.9g (more than %g apart); ", engine, raw, tolerance);
	return what + buf;
}

void fail(benchmark::State &state, const std::string &message)
{
	fprintf(stderr, "BENCHMARK FAILED: %s\n", message.c_str());
	fflush(stderr);
	// SkipWithError does not leave the benchmark function; the caller must return itself.
	state.SkipWithError(message.c_str());
	failed = true;
}

void compare(benchmark::State &state, const Figure &figure, const std::function<double()> &engine,
	const std::function<double()> &raw, const Check &check)
{
	double bestEngine = 1e300, bestRaw = 1e300, lo = 1e300, hi = 0;
	std::string why;
	// DIDO_BENCH_TURNS sets every figure's turns: a profile of two counts
	// tells the cost of a turn apart from what only the first one pays.
	int turns = figure.turns;
	if (const char *forced = getenv("DIDO_BENCH_TURNS"))
		turns = std::max(1, atoi(forced));
	for (auto _ : state)
	{
		for (int turn = 0; turn < turns && why.empty(); turn++)
		{
			double e = 0, r = 0;
			try
			{
				// The order alternates so that a drift in the machine's speed does not always
				// favour the same side.
				if (turn % 2 == 0)
					e = engine(), r = raw();
				else
					r = raw(), e = engine();
				// Checks read what the sides left behind in this turn, so this must come before
				// the next turn overwrites it.
				why = check();
				while (why.size() >= 2 && why.compare(why.size() - 2, 2, "; ") == 0)
					why.resize(why.size() - 2);
				if (!why.empty())
					why = "the two sides did different work in turn " + std::to_string(turn + 1) + ": " + why;
			}
			catch (const std::exception &x)
			{
				why = std::string("a side failed in turn ") + std::to_string(turn + 1) + ": " + x.what();
			}
			if (!why.empty())
				break;
			if (figure.counts)
			{
				// Counts add up over the turns: a single turn may count none.
				bestEngine = (turn == 0 ? 0 : bestEngine) + e / turns;
				bestRaw = (turn == 0 ? 0 : bestRaw) + r / turns;
			}
			else
			{
				// The two minimums may come from different turns: engine 10 and 8 against raw 5
				// and 8 gives 8/5 = 1.6, within a spread of 1 to 2.
				bestEngine = std::min(bestEngine, e);
				bestRaw = std::min(bestRaw, r);
			}
			if (r > 0)
			{
				lo = std::min(lo, e / r);
				hi = std::max(hi, e / r);
			}
		}
	}
	if (!why.empty())
	{
		fprintf(stderr, "BENCHMARK FAILED: %s: %s\n", figure.name.c_str(), why.c_str());
		fflush(stderr);
		state.SkipWithError(why.c_str());
		failed = true;
		recordFailure(figure, why);
		return;
	}
	state.counters["engine_" + std::string(figure.unit) + "/s"] = benchmark::Counter(figure.items / bestEngine);
	state.counters["raw_" + std::string(figure.unit) + "/s"] = benchmark::Counter(figure.items / bestRaw);
	state.counters["ratio"] = benchmark::Counter(bestEngine / bestRaw);
	record(figure, bestEngine, bestRaw, lo, hi);
}

} // bench
} // dido

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	// Only failures change the exit code; a missed goal is just marked in the table.
	return dido::bench::failed ? 1 : 0;
}
