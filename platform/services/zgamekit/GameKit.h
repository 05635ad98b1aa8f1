#pragma once

// The device's game service (GameKit) as the Game Center service uses it: the
// local player's sign-in, achievements, leaderboard scores and the Game
// Center screens. Every completion comes later, on a queue, never on the
// caller's stack.
// Back end: linux/ (a signed-in player whose achievements and scores persist
// in the app home; the answers' gamekit table scripts sign-in and failures).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dido
{
namespace platform
{

class GameKit
{
public:
	virtual ~GameKit() {}

	static GameKit &shared();

	virtual bool isAuthenticated() = 0;
	// The handler receives whether GameKit hands over a sign-in screen to present.
	virtual void setAuthenticateHandler(std::function<void(bool signInScreen)> handler) = 0;
	virtual void presentSignInScreen() = 0;

	// False when GameKit makes no achievement of the identifier.
	virtual bool isAchievementIdentifier(const std::string &id) = 0;
	// Completions get the error's description, empty on success.
	virtual void reportAchievement(const std::string &id, double percent, bool banner,
		std::function<void(const std::string &error)> completion) = 0;
	virtual void loadAchievements(std::function<void(const std::string &error, const std::vector<std::string> &ids)> completion) = 0;
	virtual void resetAchievements(std::function<void(const std::string &error)> completion) = 0;
	virtual void reportScore(const std::string &board, int64_t value, uint64_t context,
		std::function<void(const std::string &error)> completion) = 0;

	// The Game Center screen (view state 1 achievements, 0 leaderboards);
	// didFinish runs when the player closes it.
	virtual void presentGameCenter(int viewState, int timeScope, const std::string &board,
		std::function<void()> didFinish) = 0;
	virtual void dismissGameCenter() = 0;
};

} // platform
} // dido
