#include "compare.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace dido
{
namespace bench
{

namespace
{

struct Row
{
	Figure figure;
	double engine, raw, lo, hi;
};

// Per item, scaled to a readable unit.
std::string perItem(double seconds, const Figure &f)
{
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

	~Table()
	{
		if (rows.empty())
			return;
		printf("\n%-44s %16s %16s %7s %13s %6s\n", "figure", "engine", "raw", "ratio", "spread", "goal");
		for (const Row &r : rows)
		{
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

} // anonymous

void record(const Figure &figure, double engine, double raw, double lo, double hi)
{
	table().rows.push_back({figure, engine, raw, lo, hi});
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

// From the scheduler's nanosecond count: the tick counts of stat are far too
// coarse here.
double threadCpu(const std::string &name)
{
	double total = 0;
	DIR *dir = opendir("/proc/self/task");
	if (dir == nullptr)
		return 0;
	while (dirent *e = readdir(dir))
	{
		std::string base = std::string("/proc/self/task/") + e->d_name;
		std::ifstream comm(base + "/comm");
		std::string line;
		if (!std::getline(comm, line) || line != name)
			continue;
		std::ifstream sched(base + "/schedstat");
		double ns = 0;
		sched >> ns;
		total += ns * 1e-9;
	}
	closedir(dir);
	return total;
}

void compare(benchmark::State &state, const Figure &figure, const std::function<double()> &engine,
	const std::function<double()> &raw)
{
	double bestEngine = 1e300, bestRaw = 1e300, lo = 1e300, hi = 0;
	for (auto _ : state)
	{
		for (int turn = 0; turn < figure.turns; turn++)
		{
			double e, r;
			if (turn % 2 == 0)
				e = engine(), r = raw();
			else
				r = raw(), e = engine();
			if (figure.counts)
			{
				// Counts add up over the turns: a single turn may count none.
				bestEngine = (turn == 0 ? 0 : bestEngine) + e / figure.turns;
				bestRaw = (turn == 0 ? 0 : bestRaw) + r / figure.turns;
			}
			else
			{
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
	state.counters["engine_" + std::string(figure.unit) + "/s"] = benchmark::Counter(figure.items / bestEngine);
	state.counters["raw_" + std::string(figure.unit) + "/s"] = benchmark::Counter(figure.items / bestRaw);
	state.counters["ratio"] = benchmark::Counter(bestEngine / bestRaw);
	record(figure, bestEngine, bestRaw, lo, hi);
}

} // bench
} // dido
