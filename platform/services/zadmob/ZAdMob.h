#pragma once

// Interstitial and rewarded ads: starts the mobile-ads client (after the
// tracking prompt, or tagged for an under-age user), loads one ad of each kind
// ahead of time and shows it as a request: 701 for a rewarded ad (done when
// the reward is earned, 9702 when closed first, 9501 when it fails to
// present), 702 for an interstitial (pending for good after a normal close,
// 9503 when it fails to present). Over the clients of MobileAds.h and
// TrackingManager.h.
//
// Each show is a presentation of its own: the reward, the early close and a
// failure to present change only that presentation's request, so a reward is
// never paid to another request, and one that arrives after its ad closed
// still counts.

#include "MobileAds.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace dido
{
namespace platform
{

class ZRequest;

class ZAdMob : public FullScreenContentDelegate
{
public:
	static ZAdMob &shared();

	void setServiceParam(const std::string &key, const std::string &value);
	void initService();
	void cacheVideoAd(const std::string &type);
	bool hasVideoAd(const std::string &type);
	int createShowVideoAd(const std::string &type);

	void adDidFailToPresentFullScreenContent(const std::shared_ptr<FullScreenAd> &ad, const std::string &error) override;
	void adDidDismissFullScreenContent(const std::shared_ptr<FullScreenAd> &ad) override;

private:
	struct Presentation
	{
		std::shared_ptr<ZRequest> request;
		bool rewarded = false;
		bool failed = false;
	};

	ZAdMob() {}

	void startClient(const char *signature, const char *completedMessage);
	void earnReward(const std::shared_ptr<Presentation> &presentation);
	std::shared_ptr<FullScreenAd> &heldLocked(FullScreenAd::Kind kind);
	void forgetLocked(const std::shared_ptr<FullScreenAd> &ad);

	std::atomic<bool> inited{false};
	std::mutex mutex;
	// Held from a presentation's registration to its present call, so two
	// threads showing one ad present it in the order they registered.
	std::mutex presentMutex;
	std::map<std::string, std::string> dParams;
	std::shared_ptr<FullScreenAd> interstitial;
	std::shared_ptr<FullScreenAd> rewarded;
	// Each ad's presentations not yet ended, oldest first.
	std::map<std::shared_ptr<FullScreenAd>, std::deque<std::shared_ptr<Presentation>>> shown;
};

} // platform
} // dido
