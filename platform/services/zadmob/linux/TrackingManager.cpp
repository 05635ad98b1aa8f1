#include "services/zadmob/TrackingManager.h"
#include "services/runtime/Answers.h"
#include "services/runtime/Dispatch.h"
#include "services/runtime/Journal.h"
#include "services/runtime/Log.h"
#include "services/runtime/Plist.h"
#include "services/runtime/Stores.h"
#include "services/skw/StoreReview.h"

#include <cstdlib>
#include <mutex>

namespace dido
{
namespace platform
{

namespace
{

// The answers' tracking: a status, or authorized; a number that is no status
// is a mistake in the answers, never a status by its fraction or range.
int trackingAnswer()
{
	const Answer &answer = answers()["tracking"];
	if (answer.isNil())
		return TrackingManager::STATUS_AUTHORIZED;
	double status = answer.num(-1);
	for (int s = TrackingManager::STATUS_NOT_DETERMINED; s <= TrackingManager::STATUS_AUTHORIZED; s++)
	{
		if (status == s)
			return s;
	}
	zlogPlain("platform answers: tracking must be 0, 1, 2 or 3");
	return TrackingManager::STATUS_AUTHORIZED;
}

// The user's answer comes from the answers' tracking (a status number,
// authorized by default) the first time the prompt is shown; a decision is
// kept in the app home, so later requests answer at once without a prompt.
class LocalTrackingManager : public TrackingManager
{
public:
	LocalTrackingManager() : path(appHomePath("Library/Preferences/tracking.plist"))
	{
		PlistValue stored;
		if (readPlistFile(path, stored))
			status = (int) std::strtol(stored.entries["status"].text.c_str(), nullptr, 10);
	}

	bool available() override { return systemVersionAtLeast(answers()["os_version"].str("17.0"), 14, 0); }

	void requestTrackingAuthorization(std::function<void(int)> completion) override
	{
		int answer;
		{
			std::lock_guard<std::mutex> lock(mutex);
			if (status == STATUS_NOT_DETERMINED)
			{
				journal("ui.present tracking prompt");
				status = trackingAnswer();
				if (status != STATUS_NOT_DETERMINED)
					writePlistFile(path, PlistValue::dictionary({{"status", PlistValue::integer((int64_t) status)}}));
			}
			answer = status;
		}
		globalQueue().asyncAfter(0.005, [completion, answer]() { completion(answer); });
	}

private:
	const std::string path;
	std::mutex mutex;
	int status = STATUS_NOT_DETERMINED;
};

} // anonymous

TrackingManager &TrackingManager::shared()
{
	static LocalTrackingManager *manager = new LocalTrackingManager;
	return *manager;
}

} // platform
} // dido
