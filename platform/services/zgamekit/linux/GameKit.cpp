/*
 * Simulates the game service for one local player, with sign-in played by timers and data kept in
 * a property list. Calls that report or load take one scripted outcome, change or read the state
 * under the mutex, and deliver the completion later on the global queue. Sign-in callbacks and the
 * closing of the Game Center screen run on the main queue instead. Changes to the player's data go
 * through changeLocked(), which keeps memory and file in step. The signed-in flag is not saved, so
 * each run starts signed out.
 */
#include "services/zgamekit/GameKit.h"
#include "services/runtime/Answers.h"
#include "services/runtime/Dispatch.h"
#include "services/runtime/Events.h"
#include "services/runtime/Journal.h"
#include "services/runtime/Plist.h"
#include "services/runtime/Stores.h"

#include <algorithm>
#include <mutex>

namespace dido
{
namespace platform
{

namespace
{

// A player on this machine: achievements and scores kept in the app home, as
// the game service keeps them for the player's account. Sign-in, delays and
// failures come from the answers' gamekit table:
//   signin = "ok" | "ui_then_ok" | "fail", delay_ms, reject_ids = {...},
//   and lists of outcomes per call: load_achievements, report, reset, score
//   (each entry {error = "..."} or {} for success).
class LocalGameKit : public GameKit
{
public:
	LocalGameKit() : path(appHomePath("Library/GameKit/gamekit.plist"))
	{
		PlistValue stored;
		if (readPlistFile(path, stored) && stored.kind == PlistValue::KIND_DICTIONARY)
			state = stored;
		// Makes the state a dictionary also when no usable file was read, so it can be written
		// back as one.
		state.kind = PlistValue::KIND_DICTIONARY;
	}

	bool isAuthenticated() override
	{
		std::lock_guard<std::mutex> lock(mutex);
		return authenticated;
	}

	void setAuthenticateHandler(std::function<void(bool)> handler) override
	{
		journal("gamekit.setAuthenticateHandler");
		std::string mode = settings()["signin"].str("ok");
		double delay = delaySeconds();
		auto signIn = [this, handler]() {
			{
				std::lock_guard<std::mutex> lock(mutex);
				// Set before the handler runs, so a handler that asks isAuthenticated() sees the
				// new state. The lock is released by then, as that call takes it too.
				authenticated = true;
			}
			handler(false);
		};
		// A failed sign-in and a successful one both call the handler with false; only
		// isAuthenticated() tells them apart. A mode other than the two tested here signs in as
		// "ok" does.
		if (mode == "fail")
			mainQueue().asyncAfter(delay, [handler]() { handler(false); });
		else if (mode == "ui_then_ok")
		{
			mainQueue().asyncAfter(delay, [handler]() { handler(true); });
			// With the default delay of 10 ms the screen is offered at 10 ms and the player is
			// signed in at 20 ms, whether or not the handler presented the screen.
			mainQueue().asyncAfter(2 * delay, signIn);
		}
		else
			mainQueue().asyncAfter(delay, signIn);
	}

	void presentSignInScreen() override { journal("ui.present signin"); }

	// Refuses the empty identifier and those the script lists; any other text is accepted.
	bool isAchievementIdentifier(const std::string &id) override
	{
		for (const Answer &rejected : settings()["reject_ids"].items)
		{
			if (rejected.str() == id)
				return false;
		}
		return !id.empty();
	}

	void reportAchievement(const std::string &id, double percent, bool banner,
		std::function<void(const std::string &)> completion) override
	{
		journal("gamekit.reportAchievement id=" + id + " percent=" + std::to_string((int) percent) + " banner=" + (banner ? "1" : "0"));
		// The outcome is taken exactly once per call, because the script lists outcomes call by
		// call.
		std::string error = takeAnswer("gamekit", "report")["error"].str();
		// Only a completed achievement is stored. A report of 50 percent succeeds without changing
		// the list, and so does 99.9, which the journal shows as 99.
		if (error.empty() && percent >= 100)
		{
			std::lock_guard<std::mutex> lock(mutex);
			error = changeLocked([this, &id]() {
				PlistValue &list = achievements();
				// An id already in the list is not added again, so a repeated unlock leaves one
				// entry.
				if (std::find(list.items.begin(), list.items.end(), PlistValue::string(id)) == list.items.end())
					list.items.push_back(PlistValue::string(id));
			});
		}
		later([completion, error]() { completion(error); });
	}

	void loadAchievements(std::function<void(const std::string &, const std::vector<std::string> &)> completion) override
	{
		journal("gamekit.loadAchievements");
		std::string error = takeAnswer("gamekit", "load_achievements")["error"].str();
		// The ids are copied under the lock, so the completion gets the list as it was at the
		// call, whatever changes during the delay. After an error the list is empty.
		std::vector<std::string> ids;
		if (error.empty())
		{
			std::lock_guard<std::mutex> lock(mutex);
			for (const PlistValue &id : achievements().items)
				ids.push_back(id.text);
		}
		later([completion, error, ids]() { completion(error, ids); });
	}

	void resetAchievements(std::function<void(const std::string &)> completion) override
	{
		journal("gamekit.resetAchievements");
		std::string error = takeAnswer("gamekit", "reset")["error"].str();
		if (error.empty())
		{
			std::lock_guard<std::mutex> lock(mutex);
			error = changeLocked([this]() { achievements().items.clear(); });
		}
		later([completion, error]() { completion(error); });
	}

	void reportScore(const std::string &board, int64_t value, uint64_t context,
		std::function<void(const std::string &)> completion) override
	{
		journal("gamekit.reportScore board=" + board + " value=" + std::to_string(value) + " context=" + std::to_string(context));
		std::string error = takeAnswer("gamekit", "score")["error"].str();
		if (error.empty())
		{
			std::lock_guard<std::mutex> lock(mutex);
			error = changeLocked([this, &board, value]() {
				// Creates the table on the first score. It holds one number per board, so a later
				// score replaces the earlier one; the context goes only to the journal.
				PlistValue &scores = state.entries["scores"];
				if (scores.kind != PlistValue::KIND_DICTIONARY)
					scores = PlistValue::dictionary();
				scores.entries[board] = PlistValue::integer(value);
			});
		}
		later([completion, error]() { completion(error); });
	}

	void presentGameCenter(int viewState, int timeScope, const std::string &board, std::function<void()> didFinish) override
	{
		journal("ui.present GameCenter viewState=" + std::to_string(viewState) + " timeScope=" + std::to_string(timeScope) +
			" leaderboard=" + board);
		std::lock_guard<std::mutex> lock(mutex);
		// One callback is held at a time: presenting again before the screen is closed replaces
		// the earlier one, which then never runs.
		finished = std::move(didFinish);
	}

	void dismissGameCenter() override { journal("ui.dismiss GameCenter"); }

	// The player closes the Game Center screen.
	void closeGameCenter()
	{
		std::function<void()> didFinish;
		{
			std::lock_guard<std::mutex> lock(mutex);
			didFinish = std::move(finished);
			// A moved-from function may still hold something, so it is cleared explicitly. A
			// second close event then finds nothing to run.
			finished = nullptr;
		}
		if (didFinish)
			mainQueue().async(didFinish);
	}

private:
	static const Answer &settings() { return answers()["gamekit"]; }
	static double delaySeconds() { return settings()["delay_ms"].num(10) / 1000.0; }
	// The shared path for completions: even an error known at once arrives after the delay, never
	// on the caller's stack.
	static void later(std::function<void()> work) { globalQueue().asyncAfter(delaySeconds(), std::move(work)); }

	// The caller holds the mutex. A missing or wrongly typed entry is replaced by an empty array,
	// so callers can use the items without checking.
	PlistValue &achievements()
	{
		PlistValue &list = state.entries["achievements"];
		if (list.kind != PlistValue::KIND_ARRAY)
			list = PlistValue::array();
		return list;
	}

	// Makes a change and writes the player's data out; a change that could
	// not be written is taken back and reported as the call's error.
	std::string changeLocked(const std::function<void()> &change)
	{
		// The whole state is copied first, so undoing a failed write also removes tables that the
		// change created. The caller holds the mutex throughout, and the change runs before this
		// returns, which is why callers may capture their arguments by reference.
		PlistValue before = state;
		change();
		if (writePlistFile(path, state))
			return "";
		state = std::move(before);
		return "The player's data could not be saved.";
	}

	const std::string path;
	std::mutex mutex;
	PlistValue state;
	bool authenticated = false;
	std::function<void()> finished;
};

LocalGameKit &localGameKit()
{
	static LocalGameKit *kit = new LocalGameKit;
	return *kit;
}

// The comma expression registers the handler during static setup and gives the constant its value.
// The player object itself is built on first use.
[[maybe_unused]] const bool closeRegistered = (registerEventHandler("gamecenter_done",
	[](const Answer &) { localGameKit().closeGameCenter(); }), true);

} // anonymous

GameKit &GameKit::shared()
{
	return localGameKit();
}

} // platform
} // dido
