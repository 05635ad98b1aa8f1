#include "services/zadmob/MobileAds.h"
#include "services/runtime/Answers.h"
#include "services/runtime/Dispatch.h"
#include "services/runtime/Events.h"
#include "services/runtime/Journal.h"

#include <mutex>
#include <vector>

namespace dido
{
namespace platform
{

namespace
{

// Ads on this machine, scripted by the answers' ads table:
//   start_delay_ms, delay_ms (between an ad's steps; 10 ms by default),
//   load = { {}, {error = "No fill."}, ... }: each load's outcome in turn,
//   show = { {"reward", "dismiss"}, {"dismiss"}, {error = "..."}, ... }: each
//   presentation's steps in turn; "wait" parks the ad on screen until a
//   {type = "ad_continue"} event. Once a list runs dry, loads fill and the
//   user watches to the end (a rewarded ad rewards, then closes).
const Answer &settings()
{
	return answers()["ads"];
}

double stepDelay()
{
	return settings()["delay_ms"].num(10) / 1000.0;
}

const char *kindName(FullScreenAd::Kind kind)
{
	return kind == FullScreenAd::KIND_INTERSTITIAL ? "interstitial" : "rewarded";
}

struct Waiting
{
	std::mutex mutex;
	std::vector<std::function<void()>> resumes;
};

Waiting &waiting()
{
	static Waiting *w = new Waiting;
	return *w;
}

class LocalAd : public FullScreenAd, public std::enable_shared_from_this<LocalAd>
{
public:
	explicit LocalAd(Kind kind) : adKind(kind) {}

	Kind kind() const override { return adKind; }

	void setFullScreenContentDelegate(FullScreenContentDelegate *d) override
	{
		std::lock_guard<std::mutex> lock(mutex);
		delegate = d;
	}

	void present(std::function<void()> rewardHandler) override
	{
		bool again;
		{
			std::lock_guard<std::mutex> lock(mutex);
			again = presented;
			presented = true;
		}
		std::shared_ptr<LocalAd> self = shared_from_this();
		// An ad is shown once; the client refuses to show it again.
		if (again)
		{
			globalQueue().asyncAfter(stepDelay(), [self]() { self->fail("The ad has already been presented."); });
			return;
		}

		Answer show = takeAnswer("ads", "show");
		std::string error = show["error"].str();
		if (!error.empty())
		{
			globalQueue().asyncAfter(stepDelay(), [self, error]() { self->fail(error); });
			return;
		}
		journal(std::string("ui.present ") + kindName(adKind) + " ad");
		std::vector<std::string> steps;
		for (const Answer &step : show.items)
			steps.push_back(step.str());
		if (show.isNil())
		{
			if (adKind == KIND_REWARDED)
				steps.push_back("reward");
			steps.push_back("dismiss");
		}
		run(steps, 0, rewardHandler);
	}

private:
	void run(std::vector<std::string> steps, size_t next, std::function<void()> rewardHandler)
	{
		if (next >= steps.size())
			return;
		std::shared_ptr<LocalAd> self = shared_from_this();
		if (steps[next] == "wait")
		{
			Waiting &w = waiting();
			std::lock_guard<std::mutex> lock(w.mutex);
			w.resumes.push_back([self, steps, next, rewardHandler]() { self->run(steps, next + 1, rewardHandler); });
			return;
		}
		globalQueue().asyncAfter(stepDelay(), [self, steps, next, rewardHandler]() {
			const std::string &step = steps[next];
			if (step == "reward")
			{
				journal(std::string("ads.reward ") + kindName(self->adKind) + " ad");
				if (rewardHandler)
					rewardHandler();
			}
			else if (step == "dismiss")
			{
				journal(std::string("ui.dismiss ") + kindName(self->adKind) + " ad");
				if (FullScreenContentDelegate *d = self->currentDelegate())
					d->adDidDismissFullScreenContent(self);
			}
			self->run(steps, next + 1, rewardHandler);
		});
	}

	void fail(const std::string &error)
	{
		if (FullScreenContentDelegate *d = currentDelegate())
			d->adDidFailToPresentFullScreenContent(shared_from_this(), error);
	}

	FullScreenContentDelegate *currentDelegate()
	{
		std::lock_guard<std::mutex> lock(mutex);
		return delegate;
	}

	const Kind adKind;
	std::mutex mutex;
	FullScreenContentDelegate *delegate = nullptr;
	bool presented = false;
};

class LocalMobileAds : public MobileAds
{
public:
	void setRequestConfiguration(bool childDirected, bool underAgeOfConsent) override
	{
		journal(std::string("ads.requestConfiguration childDirected=") + (childDirected ? "1" : "0") +
			" underAgeOfConsent=" + (underAgeOfConsent ? "1" : "0"));
	}

	void start(std::function<void()> completion) override
	{
		journal("ads.start");
		globalQueue().asyncAfter(settings()["start_delay_ms"].num(10) / 1000.0, completion);
	}

	void load(FullScreenAd::Kind kind, const std::string &unitId, LoadCompletion completion) override
	{
		// The unit id is the game's own: the journal gets its length only.
		journal(std::string("ads.load ") + kindName(kind) + " unit=<" + std::to_string(unitId.size()) + " chars>");
		std::string error = takeAnswer("ads", "load")["error"].str();
		if (error.empty() && unitId.empty())
			error = "Invalid ad unit id.";
		std::shared_ptr<FullScreenAd> ad;
		if (error.empty())
			ad = std::make_shared<LocalAd>(kind);
		globalQueue().asyncAfter(stepDelay(), [completion, error, ad]() { completion(error, ad); });
	}
};

[[maybe_unused]] const bool continueRegistered = (registerEventHandler("ad_continue", [](const Answer &) {
	std::vector<std::function<void()>> resumes;
	{
		Waiting &w = waiting();
		std::lock_guard<std::mutex> lock(w.mutex);
		resumes.swap(w.resumes);
	}
	for (std::function<void()> &resume : resumes)
		resume();
}), true);

} // anonymous

MobileAds &MobileAds::shared()
{
	static LocalMobileAds *ads = new LocalMobileAds;
	return *ads;
}

} // platform
} // dido
