#include "foundation/temporaries.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace dido
{

namespace
{

// When a process started, from the system's process table; false where it
// cannot be read. Whole seconds: the boot time is kept in seconds.
bool processStart(long pid, time_t &started)
{
	char path[64];
	snprintf(path, sizeof(path), "/proc/%ld/stat", pid);
	FILE *f = fopen(path, "r");
	if (f == nullptr)
		return false;
	char line[1024];
	bool read = fgets(line, sizeof(line), f) != nullptr;
	fclose(f);
	// The command name may hold anything; the fields after it are plain.
	const char *p = read ? strrchr(line, ')') : nullptr;
	if (p == nullptr)
		return false;
	// The start time is the 22nd field; the one after the name is the 3rd.
	unsigned long long ticks = 0;
	int field = 2;
	for (p++; *p != '\0' && field < 22; field++)
	{
		while (*p == ' ')
			p++;
		if (field + 1 == 22)
			ticks = strtoull(p, nullptr, 10);
		while (*p != ' ' && *p != '\0')
			p++;
	}
	if (field != 22)
		return false;

	static std::atomic<long long> bootTime(-1);
	if (bootTime.load() < 0)
	{
		FILE *s = fopen("/proc/stat", "r");
		if (s == nullptr)
			return false;
		long long btime = -1;
		while (fgets(line, sizeof(line), s) != nullptr)
		{
			if (strncmp(line, "btime ", 6) == 0)
				btime = strtoll(line + 6, nullptr, 10);
		}
		fclose(s);
		if (btime < 0)
			return false;
		bootTime = btime;
	}
	long hz = sysconf(_SC_CLK_TCK);
	if (hz <= 0)
		return false;
	started = (time_t) (bootTime.load() + (long long) (ticks / (unsigned long long) hz));
	return true;
}

} // anonymous

bool temporaryWriterGone(long pid, time_t modified)
{
	if (pid <= 0)
		return false;
	if (pid != (long) getpid() && kill((pid_t) pid, 0) != 0)
		return errno == ESRCH;

	// A live process of that id: the writer only if it started before the
	// file was last written. The margin covers the start time's whole seconds.
	time_t started;
	return processStart(pid, started) && modified + 2 < started;
}

} // dido
