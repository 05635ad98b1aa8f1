#include "Events.h"
#include "Dispatch.h"
#include "Log.h"
#include "Service.h"
#include "uikit/appdelegate.h"

#include <mutex>

namespace dido
{
namespace platform
{

bool deliverEvent(const Answer &event)
{
	std::string type = event["type"].str();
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
		globalQueue().asyncAfter(event["at_ms"].num() / 1000.0, [copy]() {
			if (!deliverEvent(copy))
				zlogPlain("platform answers: unknown event %s", copy["type"].str().c_str());
		});
	}
}

void ensureStarted()
{
	static std::once_flag once;
	std::call_once(once, []() { scheduleScriptedEvents(); });
}

} // platform
} // dido
