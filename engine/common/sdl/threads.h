#pragma once

#include "common/RecursiveMutex.h"
#include "common/threads.h"

#include <SDL.h>

#include <atomic>

namespace dido
{
namespace thread
{
namespace sdl
{

// What newMutex() and newConditional() return. They hold no SDL: they are
// the engine's own lock and condition, under the names the factories give.
using Mutex = RecursiveMutex;
using Conditional = RecursiveConditional;

class Thread : public thread::Thread
{
public:
	Thread(Threadable *t);
	~Thread() override;

	Thread(const Thread &) = delete;
	Thread &operator=(const Thread &) = delete;

	bool start() override;
	void wait() override;
	bool isRunning() override;

private:
	static int runner(void *data);

	Threadable *threadable;
	bool running;
	SDL_Thread *handle;
	// Guards running and handle.
	RecursiveMutex mutex;
	// Held by a waiter for its whole join, so a second waiter returns only
	// after the run has ended, and a handle is never joined twice.
	RecursiveMutex joinMutex;
	// The OS thread of the current run, set by the run itself; zero before.
	std::atomic<SDL_threadID> threadId;
};

} // sdl
} // thread
} // dido
