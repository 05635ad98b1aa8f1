/*
 * Keeps one loaded ad per kind and ties each showing of it to a script request. Parameters come
 * first, as initService reads "underage" and cacheVideoAd reads "admob_unitid"; until the client's
 * start completes, caching, querying and showing return early. A load fills the held slot,
 * createShowVideoAd opens a presentation on that ad, and the client's reward, dismissal and
 * failure callbacks settle it. The callbacks may arrive on other threads, so the slots, the
 * parameters and the open presentations share one mutex. The exported functions at the end pass
 * script calls to the single ZAdMob.
 */
#include "ZAdMob.h"
#include "TrackingManager.h"
#include "services/dido_services.h"
#include "services/runtime/Dispatch.h"
#include "services/runtime/Log.h"
#include "services/runtime/Service.h"
#include "services/zrequest/RequestExports.h"
#include "config.h"

namespace dido
{
namespace platform
{

namespace
{

const int32_t REQUEST_REWARDED = 701;
const int32_t REQUEST_INTERSTITIAL = 702;

// The client may report the reward just after the dismissal: the early close
// waits this long for it before it is reported.
const double LATE_REWARD_GRACE_SECONDS = 0.5;

// Anything but the exact text "interstitial" counts as rewarded, so "Interstitial" and an empty
// type do too.
FullScreenAd::Kind kindOf(const std::string &type)
{
	return type == "interstitial" ? FullScreenAd::KIND_INTERSTITIAL : FullScreenAd::KIND_REWARDED;
}

// For the log only: the client is started whatever the status. A number outside the four, such as
// 7, gets the Unknown line.
const char *trackingStatusText(int status)
{
	switch (status)
	{
	case TrackingManager::STATUS_NOT_DETERMINED:
		return "zadmob_init_service ATT: NotDetermined";
	case TrackingManager::STATUS_RESTRICTED:
		return "zadmob_init_service ATT: Restricted";
	case TrackingManager::STATUS_DENIED:
		return "zadmob_init_service ATT: Denied";
	case TrackingManager::STATUS_AUTHORIZED:
		return "zadmob_init_service ATT: Authorized";
	default:
		return "zadmob_init_service ATT: Unknown";
	}
}

} // anonymous

ZAdMob &ZAdMob::shared()
{
	// Allocated once and not deleted, so callbacks that captured this still find the object while
	// the process exits.
	static ZAdMob *instance = new ZAdMob;
	return *instance;
}

void ZAdMob::setServiceParam(const std::string &key, const std::string &value)
{
	// The ad unit id is one of these values: the log gets their length only.
	zlog("void zadmob_set_service_param(const char *, const char *)", "zadmob_set_service_param:%s with value:<%zu chars>",
		key.c_str(), value.size());
	std::lock_guard<std::mutex> lock(mutex);
	dParams[key] = value;
}

// Both texts are captured as bare pointers and read when the start completes, so callers must pass
// string literals or text that lives as long.
void ZAdMob::startClient(const char *signature, const char *completedMessage)
{
	MobileAds::shared().start([this, signature, completedMessage]() {
		zlog(signature, "%s", completedMessage);
		// Set in the completion, not at the call: an initService followed at once by cacheVideoAd
		// may load nothing.
		inited = true;
	});
}

void ZAdMob::initService()
{
	const char *signature = "_Bool zadmob_init_service(void)";
	if (inited)
	{
		zlog(signature, "zadmob_init_service already initialized, skipping");
		return;
	}

	bool underage;
	{
		// The lock covers just the lookup and is released before any call into the clients.
		std::lock_guard<std::mutex> lock(mutex);
		auto it = dParams.find("underage");
		// A missing key or any other text, "1" or "TRUE" included, means not underage.
		underage = it != dParams.end() && it->second == "true";
	}

	if (underage)
	{
		zlog(signature, "zadmob_init_service, setting underage request configuration");
		// The tags go in before the start, so that they are in place for the first ad request.
		MobileAds::shared().setRequestConfiguration(true, true);
		startClient("_Bool zadmob_init_service(void)_block_invoke",
			"zadmob_init_service, initialized without the tracking prompt for an underage user");
	}
	else if (TrackingManager::shared().available())
	{
		// The start waits inside the completion, so the user has answered the prompt before the
		// client runs.
		TrackingManager::shared().requestTrackingAuthorization([this](int status) {
			zlog("_Bool zadmob_init_service(void)_block_invoke_2", "%s", trackingStatusText(status));
			startClient("_Bool zadmob_init_service(void)_block_invoke_3",
				"zadmob_init_service, initialized after the tracking prompt");
		});
	}
	else
	{
		startClient("_Bool zadmob_init_service(void)_block_invoke_4",
			"zadmob_init_service, initialized without the tracking prompt before iOS 14");
	}
}

// Returns the slot itself, so callers can test, replace or clear it. The caller must hold mutex
// for as long as it uses the reference.
std::shared_ptr<FullScreenAd> &ZAdMob::heldLocked(FullScreenAd::Kind kind)
{
	return kind == FullScreenAd::KIND_INTERSTITIAL ? interstitial : rewarded;
}

void ZAdMob::forgetLocked(const std::shared_ptr<FullScreenAd> &ad)
{
	// Only this ad: a newer one loaded while it was on screen stays held.
	std::shared_ptr<FullScreenAd> &held = heldLocked(ad->kind());
	if (held == ad)
		held = nullptr;
}

void ZAdMob::cacheVideoAd(const std::string &type)
{
	const char *signature = "void zadmob_cache_video_ad(const char *)";
	if (!inited)
		return;

	std::string unitId;
	{
		std::lock_guard<std::mutex> lock(mutex);
		auto it = dParams.find("admob_unitid");
		if (it == dParams.end())
		{
			zlog(signature, "zadmob_cache_video_ad, missing unitid, cannot cache video");
			return;
		}
		// Copied out so that the load runs without the lock; a unit id set later applies from the
		// next load.
		unitId = it->second;
	}

	zlog(signature, "creating ad request of type:%s", type.c_str());
	FullScreenAd::Kind kind = kindOf(type);
	zlog(signature, kind == FullScreenAd::KIND_INTERSTITIAL ? "ZAdMob: cache interstitial Ad" : "ZAdMob: cache rewarded Ad");

	MobileAds::shared().load(kind, unitId, [this, kind](const std::string &error, std::shared_ptr<FullScreenAd> ad) {
		if (!error.empty() || !ad)
		{
			// The held ad of the kind, if any, stays.
			if (kind == FullScreenAd::KIND_INTERSTITIAL)
				zlog("void zadmob_cache_video_ad(const char *)_block_invoke", "Interstitial ad failed to load with error: %s", error.c_str());
			else
				zlog("void zadmob_cache_video_ad(const char *)_block_invoke_2", "Rewarded ad failed to load with error: %s", error.c_str());
			return;
		}
		// The delegate is set before the ad is held: once held, another thread may show it, and
		// its dismissal or failure must find this object.
		ad->setFullScreenContentDelegate(this);
		std::lock_guard<std::mutex> lock(mutex);
		// Replaces an ad of the same kind loaded earlier. If that one is on screen, its key in
		// shown keeps it alive until its presentations end.
		heldLocked(kind) = ad;
	});
}

// Stays true while the ad is on screen; it turns false when the dismissal or a failure to present
// forgets the ad, unless a newer one was cached meanwhile.
bool ZAdMob::hasVideoAd(const std::string &type)
{
	if (!inited)
		return false;
	std::lock_guard<std::mutex> lock(mutex);
	return heldLocked(kindOf(type)) != nullptr;
}

// Returns the request's id, or -1 when the client has not started, no ad of the kind is held or no
// request could be made.
int ZAdMob::createShowVideoAd(const std::string &type)
{
	const char *signature = "int zadmob_create_request_show_video_ad(const char *)";
	if (!inited)
		return -1;
	zlog(signature, "creating ad request of type:%s", type.c_str());

	FullScreenAd::Kind kind = kindOf(type);
	std::shared_ptr<FullScreenAd> ad;
	std::shared_ptr<Presentation> presentation = std::make_shared<Presentation>();
	// Taken before mutex, and kept through present; code that takes both must use this order.
	std::lock_guard<std::mutex> presenting(presentMutex);
	{
		std::lock_guard<std::mutex> lock(mutex);
		ad = heldLocked(kind);
		if (!ad)
			return -1;
		zlog(signature, kind == FullScreenAd::KIND_INTERSTITIAL ? "ZAdMob: show interstitial Ad" : "ZAdMob: show rewared Ad");
		// Made only after an ad is found, so a show without an ad leaves no request behind.
		presentation->request = ZRequestManager::shared().createRequestWithType(
			kind == FullScreenAd::KIND_INTERSTITIAL ? REQUEST_INTERSTITIAL : REQUEST_REWARDED);
		if (!presentation->request)
			return -1;
		// The ad stays held while it is shown.
		shown[ad].push_back(presentation);
	}

	// mutex is released by now, so a client that calls back from within present can take it. The
	// presentation is already in shown, so such a callback finds it.
	if (kind == FullScreenAd::KIND_INTERSTITIAL)
		ad->present(nullptr);
	else
		ad->present([this, presentation]() { earnReward(presentation); });
	return presentation->request->getId();
}

void ZAdMob::earnReward(const std::shared_ptr<Presentation> &presentation)
{
	zlog("int zadmob_create_request_show_video_ad(const char *)_block_invoke", "ZAdMob: userDidEarnReward");
	std::lock_guard<std::mutex> lock(mutex);
	// A second reward for the same showing changes nothing, and neither does one after the showing
	// failed.
	if (presentation->rewarded || presentation->failed)
		return;
	presentation->rewarded = true;
	// Done, also over an early close reported before the reward came.
	presentation->request->setErrorCode(0, "");
}

// Ends the newest presentation of the ad. With A on screen and the same ad shown again as B, the
// queue is A, B: the refusal removes B from the back, and the later dismissal finds A at the
// front.
void ZAdMob::adDidFailToPresentFullScreenContent(const std::shared_ptr<FullScreenAd> &ad, const std::string &error)
{
	zlog("-[ZAdMob ad:didFailToPresentFullScreenContentWithError:]", "Ad did fail to present full screen content: %s", error.c_str());
	std::lock_guard<std::mutex> lock(mutex);
	forgetLocked(ad);
	auto it = shown.find(ad);
	// No open presentation means there is no request to settle.
	if (it == shown.end())
		return;
	// The presentation that failed is the one just asked for.
	std::shared_ptr<Presentation> presentation = it->second.back();
	it->second.pop_back();
	if (it->second.empty())
		shown.erase(it);
	presentation->failed = true;
	presentation->request->setErrorCode(ad->kind() == FullScreenAd::KIND_INTERSTITIAL ? 9503 : 9501, error);
}

void ZAdMob::adDidDismissFullScreenContent(const std::shared_ptr<FullScreenAd> &ad)
{
	zlog("-[ZAdMob adDidDismissFullScreenContent:]", "ZAdMob adDidDismissFullScreenContent");
	std::lock_guard<std::mutex> lock(mutex);
	forgetLocked(ad);
	auto it = shown.find(ad);
	if (it == shown.end())
		return;
	// The presentation on screen is the oldest still open.
	std::shared_ptr<Presentation> presentation = it->second.front();
	it->second.pop_front();
	if (it->second.empty())
		shown.erase(it);

	// An interstitial's request is left as it is: scripts see the close from
	// zadmob_has_video_ad.
	if (ad->kind() != FullScreenAd::KIND_REWARDED || presentation->rewarded)
		return;
	// The lambda owns the presentation, which has already left shown. A reward 0.3 s after the
	// close is seen here and no error is set; one after 0.7 s finds 9702 reported at 0.5 s, and
	// earnReward replaces it with 0.
	globalQueue().asyncAfter(LATE_REWARD_GRACE_SECONDS, [this, presentation]() {
		std::lock_guard<std::mutex> lock(mutex);
		// Checked again under the lock, as the reward may have come during the wait; a request
		// with nothing pending is left alone.
		if (!presentation->rewarded && presentation->request->getPending() > 0)
			presentation->request->setErrorCode(9702, "Ad early close");
	});
}

} // platform
} // dido

using namespace dido::platform;

DIDO_EXPORT void zadmob_set_service_param(const char *key, const char *value)
{
	exportedVoid("zadmob_set_service_param", [=]() { ZAdMob::shared().setServiceParam(text(key), text(value)); });
}

DIDO_EXPORT bool zadmob_init_service(void)
{
	// True does not mean that ads can be loaded yet: the client may still be starting or the
	// prompt may be open.
	return exported("zadmob_init_service", true, []() {
		ZAdMob::shared().initService();
		return true;
	});
}

DIDO_EXPORT void zadmob_cache_video_ad(const char *type)
{
	exportedVoid("zadmob_cache_video_ad", [=]() { ZAdMob::shared().cacheVideoAd(text(type)); });
}

DIDO_EXPORT bool zadmob_has_video_ad(const char *type)
{
	return exported("zadmob_has_video_ad", false, [=]() { return ZAdMob::shared().hasVideoAd(text(type)); });
}

DIDO_EXPORT int zadmob_create_request_show_video_ad(const char *type)
{
	return exported("zadmob_create_request_show_video_ad", -1, [=]() { return ZAdMob::shared().createShowVideoAd(text(type)); });
}

ZREQUEST_EXPORTS(zadmob_)
