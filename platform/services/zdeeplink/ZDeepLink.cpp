#include "ZDeepLink.h"
#include "services/dido_services.h"
#include "services/runtime/Log.h"
#include "services/runtime/Service.h"
#include "services/runtime/Url.h"
#include "config.h"

#include <ctime>

namespace dido
{
namespace platform
{

namespace
{

const char *const ACTIVITY_SIGNATURE = "-[ZDeepLink application:continueUserActivity:restorationHandler:]";

} // anonymous

ZDeepLink &ZDeepLink::shared()
{
	static ZDeepLink *instance = new ZDeepLink;
	return *instance;
}

bool ZDeepLink::initialize()
{
	Application &app = Application::shared();
	AppDelegate *current = app.delegate();
	{
		std::lock_guard<std::mutex> lock(mutex);
		available = true;
		// Only the first previous delegate is kept, never ourselves.
		if (delegate == nullptr && current != this)
			delegate = current;
	}
	app.setDelegate(this);
	zlog("_Bool zdeeplink_initialize(void)", "zdeeplink initialized");
	return true;
}

void ZDeepLink::shutdown()
{
	std::lock_guard<std::mutex> lock(mutex);
	available = false;
}

bool ZDeepLink::isAvailable()
{
	std::lock_guard<std::mutex> lock(mutex);
	return available;
}

void ZDeepLink::setFilter(const std::string &text)
{
	std::lock_guard<std::mutex> lock(mutex);
	filter = text;
}

std::string ZDeepLink::getLastDeepLink()
{
	std::lock_guard<std::mutex> lock(mutex);
	return lastDeepLink;
}

int32_t ZDeepLink::getLastDeepLinkEpoch()
{
	std::lock_guard<std::mutex> lock(mutex);
	return lastDeepLinkEpoch;
}

bool ZDeepLink::continueUserActivity(const UserActivity &activity)
{
	if (activity.activityType != NSUserActivityTypeBrowsingWeb)
		return false;

	// Links may carry invite or login tokens: the log gets them without query.
	zlog(ACTIVITY_SIGNATURE, "ZDeepLink : activity type:%s url:%s", activity.activityType.c_str(),
		redactURL(activity.webpageURL).c_str());

	Url url = Url::parse(activity.webpageURL);
	std::string link = url.scheme == "file" ? percentDecode(url.path) : activity.webpageURL;
	// The script reads the link as a C text: one holding a NUL would reach it
	// cut, without the part the filter may have matched.
	if (link.find('\0') != std::string::npos)
	{
		zlog(ACTIVITY_SIGNATURE, "ZDeepLink : url %s holds a NUL character; refused",
			redactURL(activity.webpageURL).c_str());
		return false;
	}

	std::string refusedFilter;
	{
		std::lock_guard<std::mutex> lock(mutex);
		if (filter.empty() || link.find(filter) != std::string::npos)
		{
			lastDeepLink = link;
			// Whole seconds in an int: the interface's type (it runs out in 2038).
			lastDeepLinkEpoch = (int32_t) time(nullptr);
			return true;
		}
		refusedFilter = filter;
	}
	zlog(ACTIVITY_SIGNATURE, "ZDeepLink : url %s did not match filter %s", redactURL(link).c_str(), refusedFilter.c_str());
	return false;
}

} // platform
} // dido

using namespace dido::platform;

DIDO_EXPORT bool zdeeplink_initialize(void)
{
	return exported("zdeeplink_initialize", true, []() { return ZDeepLink::shared().initialize(); });
}

DIDO_EXPORT void zdeeplink_shutdown(void)
{
	exportedVoid("zdeeplink_shutdown", []() { ZDeepLink::shared().shutdown(); });
}

DIDO_EXPORT bool zdeeplink_get_status(void)
{
	return exported("zdeeplink_get_status", false, []() { return ZDeepLink::shared().isAvailable(); });
}

DIDO_EXPORT void zdeeplink_set_url_filter(const char *filter)
{
	// A null filter is taken as the empty one, which accepts every link.
	exportedVoid("zdeeplink_set_url_filter", [filter]() { ZDeepLink::shared().setFilter(text(filter)); });
}

DIDO_EXPORT const char *zdeeplink_get_deep_link(void)
{
	static thread_local ReturnedText text;
	return exported("zdeeplink_get_deep_link", "", []() { return text.set(ZDeepLink::shared().getLastDeepLink()); });
}

DIDO_EXPORT int zdeeplink_get_deep_link_epoch(void)
{
	return exported("zdeeplink_get_deep_link_epoch", 0, []() { return (int) ZDeepLink::shared().getLastDeepLinkEpoch(); });
}
