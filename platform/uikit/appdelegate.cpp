/*
 * Keeps the installed delegate and the status bar flag behind one mutex, and passes URLs and
 * activities on through the main queue, journaling what the delegate answered. The mutex is
 * released before any delegate or journal call, so a delegate may call back into the application.
 */
#include "uikit/appdelegate.h"
#include "services/runtime/Dispatch.h"
#include "services/runtime/Journal.h"

namespace dido
{
namespace platform
{

const char *const NSUserActivityTypeBrowsingWeb = "NSUserActivityTypeBrowsingWeb";

Application::Application() : current(&engineAppDelegate())
{
}

Application &Application::shared()
{
	static Application *app = new Application;
	return *app;
}

AppDelegate *Application::delegate()
{
	std::lock_guard<std::mutex> lock(mutex);
	return current;
}

void Application::setDelegate(AppDelegate *delegate)
{
	std::lock_guard<std::mutex> lock(mutex);
	current = delegate;
}

void Application::setStatusBarHidden(bool hidden)
{
	{
		std::lock_guard<std::mutex> lock(mutex);
		statusBarHidden = hidden;
	}
	journal(std::string("app.setStatusBarHidden ") + (hidden ? "1" : "0"));
}

bool Application::isStatusBarHidden()
{
	std::lock_guard<std::mutex> lock(mutex);
	return statusBarHidden;
}

void Application::openURL(const std::string &url)
{
	// The URL is captured by value because the caller's string may be gone when this runs.
	mainQueue().async([this, url]() {
		AppDelegate *d = delegate();
		bool handled = d->openURL(url);
		journal(std::string("app.openURL ") + d->delegateName() + " handled=" + (handled ? "1" : "0") + " " + url);
	});
}

void Application::continueUserActivity(const UserActivity &activity)
{
	mainQueue().async([this, activity]() {
		// Read once, so the journal names the delegate that was asked even if another is installed
		// meanwhile.
		AppDelegate *d = delegate();
		bool accepted = d->continueUserActivity(activity);
		journal(std::string("app.continueUserActivity ") + d->delegateName() + " accepted=" + (accepted ? "1" : "0") +
			" " + activity.activityType + " " + activity.webpageURL);
	});
}

} // platform
} // dido
