#pragma once

// The mobile-ads client as the ads service uses it: started once, it loads
// full-screen ads (interstitial or rewarded) for an ad unit and presents them.
// An ad reports to its full-screen content delegate when it fails to present
// or is dismissed; a rewarded ad also runs the reward handler its presentation
// was given when the user earns the reward. Every completion and callback
// comes later, on a queue, never on the caller's stack.
// Back end: linux/ (ads that load and play out as the answers' ads table
// scripts them; a healthy device fills every load and the user watches to the end).

#include <functional>
#include <memory>
#include <string>

namespace dido
{
namespace platform
{

class FullScreenAd;

class FullScreenContentDelegate
{
public:
	virtual ~FullScreenContentDelegate() {}
	virtual void adDidFailToPresentFullScreenContent(const std::shared_ptr<FullScreenAd> &ad, const std::string &error) = 0;
	virtual void adDidDismissFullScreenContent(const std::shared_ptr<FullScreenAd> &ad) = 0;
};

class FullScreenAd
{
public:
	enum Kind
	{
		KIND_INTERSTITIAL,
		KIND_REWARDED
	};

	virtual ~FullScreenAd() {}

	virtual Kind kind() const = 0;
	// The delegate must outlive the ad.
	virtual void setFullScreenContentDelegate(FullScreenContentDelegate *delegate) = 0;
	// Shows the ad over the application's root view controller. rewardHandler
	// (rewarded ads only) runs when the user earns the reward.
	virtual void present(std::function<void()> rewardHandler) = 0;
};

class MobileAds
{
public:
	// error is the failure's description, empty on success (ad is then set).
	typedef std::function<void(const std::string &error, std::shared_ptr<FullScreenAd> ad)> LoadCompletion;

	virtual ~MobileAds() {}

	static MobileAds &shared();

	// Tags every later ad request: child-directed treatment and users under
	// the age of consent.
	virtual void setRequestConfiguration(bool childDirected, bool underAgeOfConsent) = 0;
	virtual void start(std::function<void()> completion) = 0;
	virtual void load(FullScreenAd::Kind kind, const std::string &unitId, LoadCompletion completion) = 0;
};

} // platform
} // dido
