/*
 * Passes outside events to the handler registered for their type or, for user activities and
 * opened URLs, to the application object. ensureStarted does its work once per process: it sweeps
 * the stores' temporaries, then puts the scripted events on the global queue, whose workers
 * deliver them when due.
 */
#include "Events.h"
#include "Dispatch.h"
#include "Log.h"
#include "Service.h"
#include "Stores.h"
#include "uikit/appdelegate.h"

#include <map>
#include <mutex>

namespace dido
{
namespace platform
{

namespace
{

struct Handlers
{
	std::mutex mutex;
	std::map<std::string, std::function<void(const Answer &)>> byType;
};

Handlers &handlers()
{
	static Handlers *h = new Handlers;
	return *h;
}

} // anonymous

void registerEventHandler(const std::string &type, std::function<void(const Answer &)> handler)
{
	Handlers &h = handlers();
	std::lock_guard<std::mutex> lock(h.mutex);
	// A second registration for the same type replaces the first.
	h.byType[type] = std::move(handler);
}

bool deliverEvent(const Answer &event)
{
	std::string type = event["type"].str();
	std::function<void(const Answer &)> handler;
	{
		Handlers &h = handlers();
		std::lock_guard<std::mutex> lock(h.mutex);
		auto it = h.byType.find(type);
		// The handler is copied and called after the lock is gone, so it may register handlers
		// itself. It also takes precedence over the two built-in types below.
		if (it != h.byType.end())
			handler = it->second;
	}
	if (handler)
	{
		handler(event);
		return true;
	}
	if (type == "user_activity")
	{
		UserActivity activity;
		activity.activityType = event["activity_type"].str(NSUserActivityTypeBrowsingWeb);
		activity.webpageURL = event["url"].str();
		Application::shared().continueUserActivity(activity);
		return true;
	}
	if (type == "open_url")
	{
		Application::shared().openURL(event["url"].str());
		return true;
	}
	return false;
}

void scheduleScriptedEvents()
{
	for (const Answer &event : answers()["events"].items)
	{
		Answer copy = event;
		// at_ms = 200 becomes 0.2 seconds; an event without at_ms gets 0 and is queued at once.
		globalQueue().asyncAfter(event["at_ms"].num() / 1000.0, [copy]() {
			if (!deliverEvent(copy))
				zlogPlain("platform answers: unknown event %s", copy["type"].str().c_str());
		});
	}
}

void ensureStarted()
{
	static std::once_flag once;
	std::call_once(once, []() {
		sweepStoreTemporaries();
		scheduleScriptedEvents();
	});
}

} // platform
} // dido
