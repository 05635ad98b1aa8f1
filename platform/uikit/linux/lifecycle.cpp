#include "uikit/lifecycle.h"
#include "uikit/application.h"
#include "foundation/notifications.h"

#include <SDL.h>

#include <atomic>
#include <csignal>

namespace dido
{
namespace lifecycle
{

namespace
{

// Only the latest request counts: 1 background, 2 foreground.
std::atomic<int> pending(0);
std::atomic<bool> quitAsked(false);
bool inBackground = false;
bool quitSent = false;

void onSignal(int sig)
{
	pending.store(sig == SIGUSR1 ? 1 : 2);
}

// The first interrupt or termination is the system asking the game to quit;
// as quitting boots the game again, a second one ends the process, so a
// terminal or a supervisor can always stop it.
void onQuitSignal(int sig)
{
	if (quitAsked.exchange(true))
	{
		signal(sig, SIG_DFL);
		raise(sig);
	}
}

} // anonymous

void enterBackground()
{
	if (inBackground)
		return;
	inBackground = true;
	SDL_OnApplicationWillResignActive();
	SDL_OnApplicationDidEnterBackground();
}

void enterForeground()
{
	if (!inBackground)
		return;
	inBackground = false;
	SDL_OnApplicationWillEnterForeground();
	notifications::NotificationCenter::defaultCenter().post(notifications::UIApplicationWillEnterForegroundNotification);
	SDL_OnApplicationDidBecomeActive();
	notifications::NotificationCenter::defaultCenter().post(notifications::UIApplicationDidBecomeActiveNotification);
}

void installSignalHandlers()
{
	struct sigaction sa = {};
	sa.sa_handler = onSignal;
	sigemptyset(&sa.sa_mask);
	sa.sa_flags = SA_RESTART;
	sigaction(SIGUSR1, &sa, nullptr);
	sigaction(SIGUSR2, &sa, nullptr);

	// Installed before SDL starts, so SDL keeps these instead of its own. A
	// signal the launcher ignores (a background job's SIGINT) stays ignored.
	sa.sa_handler = onQuitSignal;
	for (int sig : {SIGINT, SIGTERM})
	{
		struct sigaction old = {};
		sigaction(sig, nullptr, &old);
		if (old.sa_handler != SIG_IGN)
			sigaction(sig, &sa, nullptr);
	}
}

void dispatchPending()
{
	if (quitAsked.load() && !quitSent)
	{
		quitSent = true;
		SDL_Event e = {};
		e.type = SDL_QUIT;
		SDL_PushEvent(&e);
	}

	int request = pending.exchange(0);
	if (request == 1)
		enterBackground();
	else if (request == 2)
		enterForeground();
}

} // appdelegate
} // dido
