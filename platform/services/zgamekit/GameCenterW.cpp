/*
 * Connects the exported gkw_ functions to the device's game service through one shared object.
 * Most calls start work and return at once; errors that come later are logged, and a list load
 * also reports its outcome through a numbered request. The only result kept here is the text of
 * the player's achievements, guarded by the mutex because the load's completion fills it from a
 * queue. Sign-in starts from initialize(), and getStatus() tells whether it has succeeded.
 */
#include "GameCenterW.h"
#include "GameKit.h"
#include "services/dido_services.h"
#include "services/runtime/Dispatch.h"
#include "services/runtime/Log.h"
#include "services/runtime/Service.h"
#include "services/zrequest/ZRequest.h"
#include "config.h"

namespace dido
{
namespace platform
{

namespace
{

// The first is the type the request is created with, the second the error code set on it when
// loading fails.
const int32_t REQUEST_ACHIEVEMENTS = 101;
const int32_t ERROR_ACHIEVEMENTS = 9101;

} // anonymous

GameCenterW &GameCenterW::shared()
{
	static GameCenterW *instance = new GameCenterW;
	return *instance;
}

void GameCenterW::initialize()
{
	zlogPlain("@gkw_initialize");
	// Sign-in starts on the main queue, so initialize() returns before the handler is set.
	mainQueue().async([this]() {
		{
			std::lock_guard<std::mutex> lock(mutex);
			delegate = this;
		}
		authenticateLocalUser();
	});
}

void GameCenterW::authenticateLocalUser()
{
	GameKit &kit = GameKit::shared();
	if (kit.isAuthenticated())
		return;
	// The handler acts only on a sign-in screen. A false argument does not mean success, so the
	// outcome has to be read from isAuthenticated().
	kit.setAuthenticateHandler([](bool signInScreen) {
		if (signInScreen)
			GameKit::shared().presentSignInScreen();
	});
}

bool GameCenterW::getStatus()
{
	return GameKit::shared().isAuthenticated();
}

void GameCenterW::submitAchievement(const std::string &id, double percent, bool banner)
{
	GameKit &kit = GameKit::shared();
	// Rejected identifiers are logged and dropped before a report is made; the caller is not told.
	if (!kit.isAchievementIdentifier(id))
	{
		zlog("-[GameCenterW submitAchievement:percentComplete:completionBanner:]", "invalid achievement id %s", id.c_str());
		return;
	}
	kit.reportAchievement(id, percent, banner, [](const std::string &error) {
		if (!error.empty())
			zlog("-[GameCenterW submitAchievement:percentComplete:completionBanner:]_block_invoke",
				"Error submitting achievements: %s", error.c_str());
	});
}

// Returns the id of a request that finishes when the list has arrived, or -1 when no request could
// be made. The cache is emptied first, so an old list is never taken for the new one; after a
// failure it stays empty.
int GameCenterW::asyncLoadAchievements()
{
	{
		std::lock_guard<std::mutex> lock(mutex);
		hasCache = true;
		cachedAchievements.clear();
	}
	std::shared_ptr<ZRequest> request = ZRequestManager::shared().createRequestWithType(REQUEST_ACHIEVEMENTS);
	if (!request)
		return -1;
	// The completion holds the request by shared pointer, which keeps it alive until the outcome
	// is set.
	GameKit::shared().loadAchievements([this, request](const std::string &error, const std::vector<std::string> &ids) {
		if (!error.empty())
		{
			std::string message = "Error loading achievements: " + error;
			zlog("-[GameCenterW asyncLoadAchievements]_block_invoke", "%s", message.c_str());
			request->setErrorCode(ERROR_ACHIEVEMENTS, message);
			return;
		}
		std::string text;
		// Each id is followed by a comma, the last one too: ids a and b give "a,b,".
		for (const std::string &id : ids)
			text += id + ",";
		{
			std::lock_guard<std::mutex> lock(mutex);
			// Stored before setDone(), so whoever sees the request done also finds the new list.
			cachedAchievements = text;
		}
		request->setDone();
	});
	return request->getId();
}

void GameCenterW::resetAchievements()
{
	GameKit::shared().resetAchievements([](const std::string &error) {
		if (!error.empty())
			zlog("-[GameCenterW resetAchievements]_block_invoke", "Error resetting achievements: %s", error.c_str());
	});
}

// Empty before the first load, while one is running, after a failed one, and also when the player
// has no achievements.
std::string GameCenterW::getCachedAchievements()
{
	std::lock_guard<std::mutex> lock(mutex);
	return hasCache ? cachedAchievements : "";
}

void GameCenterW::showAchievements()
{
	// View state 1 shows achievements and needs no board; showLeaderboard() passes 0 and the
	// board's name. In both cases the screen is dismissed from the callback that runs when the
	// player closes it.
	GameKit::shared().presentGameCenter(1, 0, "", [this]() { gameCenterViewControllerDidFinish(); });
}

void GameCenterW::submitScore(int score, const std::string &board)
{
	GameKit::shared().reportScore(board, (int64_t) score, 0, [score, board](const std::string &error) {
		if (!error.empty())
			zlog("-[GameCenterW submitScore:forLeaderboard:]_block_invoke", "Error submitting score of %i to %s", score,
				board.c_str());
	});
}

void GameCenterW::showLeaderboard(const std::string &board)
{
	GameKit::shared().presentGameCenter(0, 0, board, [this]() { gameCenterViewControllerDidFinish(); });
}

void GameCenterW::gameCenterViewControllerDidFinish()
{
	GameKit::shared().dismissGameCenter();
}

} // platform
} // dido

using namespace dido::platform;

DIDO_EXPORT bool gkw_initialize(void)
{
	return exported("gkw_initialize", true, []() {
		GameCenterW::shared().initialize();
		return true;
	});
}

// Does nothing: the shared object, its cache and the sign-in handler stay as they are.
DIDO_EXPORT void gkw_shutdown(void)
{
}

DIDO_EXPORT int gkw_get_status(void)
{
	return exported("gkw_get_status", 0, []() { return GameCenterW::shared().getStatus() ? 1 : 0; });
}

// Unlocking means reporting 100 percent without a banner. The result is true even for a rejected
// id, since submitAchievement() only logs that.
DIDO_EXPORT bool gkw_ach_unlock(const char *id)
{
	return exported("gkw_ach_unlock", true, [id]() {
		GameCenterW::shared().submitAchievement(text(id), 100.0, false);
		return true;
	});
}

DIDO_EXPORT bool gkw_ach_reset_all(void)
{
	return exported("gkw_ach_reset_all", true, []() {
		GameCenterW::shared().resetAchievements();
		return true;
	});
}

DIDO_EXPORT const char *gkw_ach_get_cached(void)
{
	// The holder of the returned text is separate for each thread, so a call on one thread does
	// not replace the text another thread was given.
	static thread_local ReturnedText cached;
	return exported("gkw_ach_get_cached", "", []() { return cached.set(GameCenterW::shared().getCachedAchievements()); });
}

// Returns at once with the request's id, or -1; the list is read with gkw_ach_get_cached once that
// request is done.
DIDO_EXPORT int gkw_create_request_ach_sync(void)
{
	return exported("gkw_create_request_ach_sync", -1, []() { return GameCenterW::shared().asyncLoadAchievements(); });
}

DIDO_EXPORT void gkw_ach_show(void)
{
	exportedVoid("gkw_ach_show", []() { GameCenterW::shared().showAchievements(); });
}

DIDO_EXPORT void gkw_lb_submit_score(const char *board, int score)
{
	// The exported function takes the board first, the method takes the score first.
	exportedVoid("gkw_lb_submit_score", [=]() { GameCenterW::shared().submitScore(score, text(board)); });
}

DIDO_EXPORT void gkw_lb_show_board(const char *board)
{
	exportedVoid("gkw_lb_show_board", [=]() { GameCenterW::shared().showLeaderboard(text(board)); });
}
