#pragma once

// Game Center: signs the local player in, unlocks and resets achievements,
// keeps the list of the player's achievements (loaded through the request
// protocol, type 101), reports scores and shows the Game Center screens,
// over the game service client (GameKit.h).

#include <mutex>
#include <string>

namespace dido
{
namespace platform
{

class GameCenterW
{
public:
	static GameCenterW &shared();

	void initialize();
	bool getStatus();
	void submitAchievement(const std::string &id, double percent, bool banner);
	int asyncLoadAchievements();
	void resetAchievements();
	std::string getCachedAchievements();
	void showAchievements();
	void submitScore(int score, const std::string &board);
	void showLeaderboard(const std::string &board);

private:
	GameCenterW() {}

	void authenticateLocalUser();
	void gameCenterViewControllerDidFinish();

	std::mutex mutex;
	GameCenterW *delegate = nullptr; // set by initialize; nothing reads it
	bool hasCache = false;
	std::string cachedAchievements;
};

} // platform
} // dido
