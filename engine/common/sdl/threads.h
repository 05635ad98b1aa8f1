#pragma once

#include "common/threads.h"

#include <SDL.h>

#include <atomic>

namespace dido
{
namespace thread
{
namespace sdl
{

class Conditional;

class Mutex : public thread::Mutex
{
public:
	Mutex();
	~Mutex() override;

	Mutex(const Mutex &) = delete;
	Mutex &operator=(const Mutex &) = delete;

	void lock() override;
	void unlock() override;

private:
	friend class Conditional;
	SDL_mutex *mutex;
};

class Conditional : public thread::Conditional
{
public:
	Conditional();
	~Conditional() override;

	Conditional(const Conditional &) = delete;
	Conditional &operator=(const Conditional &) = delete;

	void signal() override;
	void broadcast() override;
	bool wait(thread::Mutex *mutex, int timeout = -1) override;

private:
	SDL_cond *cond;
};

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
	Mutex mutex;
	// Held by a waiter for its whole join, so a second waiter returns only
	// after the run has ended, and a handle is never joined twice.
	Mutex joinMutex;
	// The OS thread of the current run, set by the run itself; zero before.
	std::atomic<SDL_threadID> threadId;
};

} // sdl
} // thread
} // dido
