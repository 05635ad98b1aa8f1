/*
 * Turns each event into one line of JSON and appends it to a file in the app home; a failed write
 * is logged and the event dropped, without telling the caller.
 */
#include "services/zfirebase/Analytics.h"
#include "services/runtime/Json.h"
#include "services/runtime/Log.h"
#include "services/runtime/Stores.h"

#include <cstdio>

namespace dido
{
namespace platform
{

namespace
{

// Events stay on this machine: one JSON line each in the app home,
//   {"time":<seconds since 2001>,"name":"level_up","params":{"level":"3"}}
class LocalAnalytics : public Analytics
{
public:
	LocalAnalytics() : path(appHomePath("Library/Analytics/events.jsonl")) {}

	void logEvent(const std::string &name, const std::map<std::string, std::string> &parameters) override
	{
		char time[64];
		snprintf(time, sizeof(time), "%.3f", absoluteTime());
		std::string line = std::string("{\"time\":") + time + ",\"name\":" + jsonString(name) + ",\"params\":{";
		bool first = true;
		// The map is walked in key order, and first keeps a comma off the front: b=2 and a=1 give
		// "a":"1","b":"2".
		for (const auto &parameter : parameters)
		{
			line += (first ? "" : ",") + jsonString(parameter.first) + ":" + jsonString(parameter.second);
			first = false;
		}
		// The braces close params and then the event; the newline ends the record.
		line += "}}\n";
		if (!appendToFile(path, line))
			zlogPlain("analytics: the event could not be written to %s", path.c_str());
	}

private:
	const std::string path;
};

} // anonymous

Analytics &Analytics::shared()
{
	static LocalAnalytics *analytics = new LocalAnalytics;
	return *analytics;
}

} // platform
} // dido
