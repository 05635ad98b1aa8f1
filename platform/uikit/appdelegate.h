#pragma once

// The application object the game runs in, standing in for the device's
// UIApplication: it holds the application delegate, which the system hands
// URLs opened in the app and user activities (universal links) to, on the main
// queue; and the status bar. At start the delegate is the engine's own, which
// turns an opened URL into a dropped file; a service may install its own
// delegate in its place (the deep-link service does).

#include <mutex>
#include <string>

namespace dido
{
namespace platform
{

extern const char *const NSUserActivityTypeBrowsingWeb;

struct UserActivity
{
	std::string activityType;
	std::string webpageURL;
};

// The operations a delegate does not implement answer false (the system then
// drops what it delivered).
class AppDelegate
{
public:
	virtual ~AppDelegate() {}
	virtual const char *delegateName() const = 0;
	virtual bool openURL(const std::string &url) { return false; }
	virtual bool continueUserActivity(const UserActivity &activity) { return false; }
};

class Application
{
public:
	static Application &shared();

	// Delegates live for the rest of the run once installed.
	AppDelegate *delegate();
	void setDelegate(AppDelegate *delegate);

	void setStatusBarHidden(bool hidden);
	bool isStatusBarHidden();

	// The system delivers a URL or a user activity: queued on the main queue
	// to whichever delegate is installed when it runs.
	void openURL(const std::string &url);
	void continueUserActivity(const UserActivity &activity);

private:
	Application();

	std::mutex mutex;
	AppDelegate *current;
	bool statusBarHidden = false;
};

// The engine's own delegate, installed at start.
AppDelegate &engineAppDelegate();

} // platform
} // dido
