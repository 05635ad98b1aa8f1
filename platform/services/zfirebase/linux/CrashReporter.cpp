/*
 * Keeps recent log lines in memory, turns an uncaught exception into a JSON report on disk, and
 * moves pending reports to the sent folder on request. Recording and sending meet only in the
 * pending folder: one adds a file there, the other lists the folder later from the global queue.
 * The mutex guards the collection switch and the log lines, and is released before a report is
 * written out.
 */
#include "services/zfirebase/CrashReporter.h"
#include "services/runtime/Answers.h"
#include "services/runtime/Dispatch.h"
#include "services/runtime/Journal.h"
#include "services/runtime/Json.h"
#include "services/runtime/Log.h"
#include "services/runtime/Plist.h"
#include "services/runtime/Stores.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <dirent.h>
#include <mutex>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace dido
{
namespace platform
{

namespace
{

// The client's log keeps the latest lines up to this size for the next report.
const size_t LOG_LIMIT = 64 * 1024;

// Reports stay on this machine: an uncaught exception's report is written to
// Library/CrashReports/pending/ in the app home (one JSON object a file), and
// sending moves the pending ones to sent/. The automatic-collection switch is
// kept in Library/Preferences/crashreports.plist; it starts as the answers'
// crash.collection (true by default).
class LocalCrashReporter : public CrashReporter
{
public:
	LocalCrashReporter()
		: folder(appHomePath("Library/CrashReports"))
		, settingsPath(appHomePath("Library/Preferences/crashreports.plist"))
	{
		enabled = answers()["crash"]["collection"].flag(true);
		// The stored choice is read after the scripted one, so it wins. A missing file, a missing
		// key or a value that is not a boolean leaves the scripted one in place.
		PlistValue stored;
		if (readPlistFile(settingsPath, stored))
		{
			auto it = stored.entries.find("collection_enabled");
			if (it != stored.entries.end() && it->second.kind == PlistValue::KIND_BOOLEAN)
				enabled = it->second.b;
		}
	}

	bool isCollectionEnabled() override
	{
		std::lock_guard<std::mutex> lock(mutex);
		return enabled;
	}

	void setCollectionEnabled(bool value) override
	{
		journal(std::string("crash.setCollectionEnabled ") + (value ? "1" : "0"));
		std::lock_guard<std::mutex> lock(mutex);
		enabled = value;
		writePlistFile(settingsPath, PlistValue::dictionary({{"collection_enabled", PlistValue::boolean(value)}}));
	}

	void log(const std::string &message) override
	{
		std::lock_guard<std::mutex> lock(mutex);
		// A single line is cut to the limit, so the newest line alone always fits and the loop
		// below stops before it would drop it.
		lines.push_back(message.size() > LOG_LIMIT ? message.substr(0, LOG_LIMIT) : message);
		logSize += lines.back().size();
		// Drops the oldest lines first. With 40000 bytes held and a new line of 30000 the sum is
		// 70000, above 65536, so the old lines go until the rest fits.
		while (logSize > LOG_LIMIT)
		{
			logSize -= lines.front().size();
			lines.pop_front();
		}
	}

	void sendUnsentReports() override
	{
		journal("crash.sendUnsentReports");
		// Sending happens in the background, as uploads do.
		std::string from = folder + "/pending", to = folder + "/sent";
		globalQueue().async([from, to]() {
			// The names are collected before anything is moved, so the folder does not change
			// while it is being read.
			std::vector<std::string> names;
			if (DIR *dir = opendir(from.c_str()))
			{
				while (struct dirent *entry = readdir(dir))
				{
					std::string name = entry->d_name;
					// The size test keeps size() - 5 from wrapping below zero on short names, and
					// also skips a file called just ".json".
					if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0)
						names.push_back(name);
				}
				closedir(dir);
			}
			std::sort(names.begin(), names.end());
			int sent = 0;
			for (const std::string &name : names)
			{
				// A report that cannot be moved is not counted and stays pending, so a later call
				// tries it again.
				std::string target = to + "/" + name;
				if (makeParentFolders(target) && rename((from + "/" + name).c_str(), target.c_str()) == 0)
					sent++;
			}
			journal("crash.sent " + std::to_string(sent));
			if (sent > 0)
				zlogPlain("crash reports: %i sent", sent);
		});
	}

	void recordUncaughtException(const std::string &name, const std::string &reason) override
	{
		std::string report;
		{
			std::lock_guard<std::mutex> lock(mutex);
			char time[64];
			snprintf(time, sizeof(time), "%.3f", absoluteTime());
			report = std::string("{\"time\":") + time + ",\"exception\":" + jsonString(name) + ",\"reason\":" +
				jsonString(reason) + ",\"log\":[";
			for (size_t i = 0; i < lines.size(); i++)
				report += (i > 0 ? "," : "") + jsonString(lines[i]);
			report += "]}\n";
		}
		struct timeval tv;
		gettimeofday(&tv, nullptr);
		char file[96];
		// Microseconds are padded to six digits so that names sort by time: second 1700000000 and
		// microsecond 42 in process 77 give 1700000000000042-77.json.
		snprintf(file, sizeof(file), "/pending/%lld%06ld-%d.json", (long long) tv.tv_sec, (long) tv.tv_usec, (int) getpid());
		if (!writeFileAtomically(folder + file, report))
			zlogPlain("crash reports: the report could not be written to %s", (folder + file).c_str());
	}

private:
	const std::string folder;
	const std::string settingsPath;
	std::mutex mutex;
	bool enabled = true;
	std::deque<std::string> lines;
	size_t logSize = 0;
};

} // anonymous

CrashReporter &CrashReporter::shared()
{
	static LocalCrashReporter *reporter = new LocalCrashReporter;
	return *reporter;
}

} // platform
} // dido
