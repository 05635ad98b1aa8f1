/*
 * Serves configuration values from two sets: a fetch fills the fetched set, and only activate()
 * copies it to the active set that readers see. The game therefore calls fetch, waits for its
 * completion, then calls activate and reads values. Fetch completions and activation run on the
 * global queue, and one mutex guards both sets, the settings and the fetch time. Each successful
 * server fetch and each activation writes the whole state to disk.
 */
#include "services/zfirebase/RemoteConfig.h"
#include "services/runtime/Answers.h"
#include "services/runtime/Dispatch.h"
#include "services/runtime/Journal.h"
#include "services/runtime/Plist.h"
#include "services/runtime/Stores.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <sys/time.h>

namespace dido
{
namespace platform
{

namespace
{

typedef std::map<std::string, std::string> Values;

double now()
{
	struct timeval tv;
	gettimeofday(&tv, nullptr);
	return tv.tv_sec + tv.tv_usec / 1e6;
}

// Values are handed out as texts, so numbers and booleans are turned into them here. With %.14g,
// 3.0 becomes "3" and 0.5 becomes "0.5", without trailing zeros.
std::string textOf(const Answer &value)
{
	if (value.kind == Answer::KIND_NUMBER)
	{
		char number[32];
		snprintf(number, sizeof(number), "%.14g", value.n);
		return number;
	}
	if (value.kind == Answer::KIND_BOOLEAN)
		return value.b ? "true" : "false";
	return value.str();
}

PlistValue toPlist(const Values &values)
{
	PlistValue dict = PlistValue::dictionary();
	for (const auto &entry : values)
		dict.entries[entry.first] = PlistValue::string(entry.second);
	return dict;
}

// Entries that are not texts are skipped, and a value without entries gives an empty set.
Values fromPlist(const PlistValue &dict)
{
	Values values;
	for (const auto &entry : dict.entries)
	{
		if (entry.second.kind == PlistValue::KIND_STRING)
			values[entry.first] = entry.second.text;
	}
	return values;
}

// The app's server on this machine: its values are the answers'
// remote_config.values, or a fetch's own {values = {...}} from the list
// remote_config.fetch, where {error = "..."} fails a fetch instead. A fetch
// within the minimum interval of the last successful one is answered from it,
// without asking the server. The active and the last fetched configuration,
// and the time of that fetch, are kept in the app home across runs.
class LocalRemoteConfig : public RemoteConfig
{
public:
	LocalRemoteConfig() : path(appHomePath("Library/Preferences/remoteconfig.plist"))
	{
		PlistValue stored;
		if (readPlistFile(path, stored) && stored.kind == PlistValue::KIND_DICTIONARY)
		{
			// Indexing a missing key yields an empty value, so an incomplete file loads as no
			// values, no fetch time and nothing waiting for activation.
			active = fromPlist(stored.entries["active"]);
			fetched = fromPlist(stored.entries["fetched"]);
			const PlistValue &last = stored.entries["last_fetch"];
			lastFetch = last.kind == PlistValue::KIND_REAL ? last.d : 0;
			const PlistValue &unactivated = stored.entries["fetched_unactivated"];
			fetchedUnactivated = unactivated.kind == PlistValue::KIND_BOOLEAN && unactivated.b;
		}
	}

	void setConfigSettings(const Settings &value) override
	{
		char line[64];
		snprintf(line, sizeof(line), "rc.settings minimumFetchInterval=%g", value.minimumFetchInterval);
		journal(line);
		std::lock_guard<std::mutex> lock(mutex);
		settings = value;
	}

	void fetch(std::function<void(FetchStatus, const std::string &)> completion) override
	{
		double delay = answers()["remote_config"]["delay_ms"].num(10) / 1000.0;
		bool cached;
		{
			std::lock_guard<std::mutex> lock(mutex);
			double since = now() - lastFetch;
			// With an interval of 3600, a fetch 600 seconds after the last one is answered from
			// it. A last fetch of 0 means there was none, and a negative age, after the clock was
			// set back, asks the server again.
			cached = lastFetch > 0 && since >= 0 && since < settings.minimumFetchInterval;
		}
		if (cached)
		{
			journal("rc.fetch cached");
			globalQueue().asyncAfter(delay, [completion]() { completion(FETCH_SUCCESS, ""); });
			return;
		}

		journal("rc.fetch network");
		// Taken only on the server path, so a cached fetch uses up no scripted outcome.
		Answer outcome = takeAnswer("remote_config", "fetch");
		std::string error = outcome["error"].str();
		if (!error.empty())
		{
			// A failure changes neither the fetched set nor its time, so the next fetch is not
			// held back by this one.
			globalQueue().asyncAfter(delay, [completion, error]() { completion(FETCH_FAILURE, error); });
			return;
		}
		// A fetch's own values replace the general table as a whole; the two are not merged. The
		// reference may point into outcome, so the values are copied out before this call returns.
		const Answer &server = outcome["values"].kind == Answer::KIND_TABLE ? outcome["values"] : answers()["remote_config"]["values"];
		Values values;
		for (const auto &entry : server.fields)
			values[entry.first] = textOf(entry.second);
		// The new values count as fetched only after the delay; until then activate() still works
		// with the earlier set.
		globalQueue().asyncAfter(delay, [this, completion, values]() {
			{
				std::lock_guard<std::mutex> lock(mutex);
				fetched = values;
				fetchedUnactivated = true;
				lastFetch = now();
				saveLocked();
			}
			// Runs after the lock is released, because a completion may well call stringValue() or
			// allKeys(), which take the same mutex.
			completion(FETCH_SUCCESS, "");
		});
	}

	void activate(std::function<void(bool, const std::string &)> completion) override
	{
		globalQueue().async([this, completion]() {
			bool changed;
			{
				std::lock_guard<std::mutex> lock(mutex);
				// Must be worked out before the copy below, which makes both sets equal. Fetching
				// values identical to the active ones reports no change, and so does a second
				// activate() without a fetch in between.
				changed = fetchedUnactivated && fetched != active;
				if (fetchedUnactivated)
					active = fetched;
				fetchedUnactivated = false;
				saveLocked();
			}
			journal(std::string("rc.activate changed=") + (changed ? "1" : "0"));
			completion(changed, "");
		});
	}

	std::vector<std::string> allKeys() override
	{
		std::lock_guard<std::mutex> lock(mutex);
		std::vector<std::string> keys;
		for (const auto &entry : active)
			keys.push_back(entry.first);
		return keys;
	}

	// An unknown key gives an empty text, which a caller cannot tell from a key whose value is
	// empty.
	std::string stringValue(const std::string &key) override
	{
		std::lock_guard<std::mutex> lock(mutex);
		auto it = active.find(key);
		return it == active.end() ? "" : it->second;
	}

private:
	// The caller holds the mutex, so the file gets both sets, the flag and the time as they belong
	// together.
	void saveLocked()
	{
		PlistValue state = PlistValue::dictionary({
			{"active", toPlist(active)},
			{"fetched", toPlist(fetched)},
			{"fetched_unactivated", PlistValue::boolean(fetchedUnactivated)},
			{"last_fetch", PlistValue::real(lastFetch)},
		});
		writePlistFile(path, state);
	}

	const std::string path;
	std::mutex mutex;
	Settings settings;
	Values active, fetched;
	bool fetchedUnactivated = false;
	double lastFetch = 0; // seconds since 1970 of the last successful fetch; 0 for none
};

} // anonymous

RemoteConfig &RemoteConfig::shared()
{
	static LocalRemoteConfig *config = new LocalRemoteConfig;
	return *config;
}

} // platform
} // dido
