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
bool inBackground = false;

void onSignal(int sig)
{
	pending.store(sig == SIGUSR1 ? 1 : 2);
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
}

void dispatchPending()
{
	int request = pending.exchange(0);
	if (request == 1)
		enterBackground();
	else if (request == 2)
		enterForeground();
}

} // appdelegate
} // dido
