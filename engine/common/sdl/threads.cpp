#include "threads.h"

#include <chrono>

namespace dido
{
namespace thread
{
namespace sdl
{

void Mutex::wakeOne()
{
	std::lock_guard<std::mutex> l(sleepers);
	wake.notify_one();
}

void Mutex::lockContended()
{
	// Holds are short (a queue push, a pixel): wait a little before sleeping.
	for (int i = 0; i < 100; i++)
	{
		int expected = FREE;
		if (state.load(std::memory_order_relaxed) == FREE
			&& state.compare_exchange_weak(expected, HELD, std::memory_order_acquire, std::memory_order_relaxed))
			return;
	}
	// Marked contended before sleeping, so the holder's unlock wakes a
	// sleeper; the sleepers' lock is held from the mark into the wait.
	std::unique_lock<std::mutex> l(sleepers);
	while (state.exchange(CONTENDED, std::memory_order_acquire) != FREE)
		wake.wait(l);
}

void Conditional::signal()
{
	if (waiters.load() > 0)
		cond.notify_one();
}

void Conditional::notifyAll()
{
	cond.notify_all();
}

bool Conditional::wait(thread::Mutex *mutex, int timeout)
{
	// Only the engine's own mutex can be waited on; anything else is an error.
	Mutex *m = dynamic_cast<Mutex *>(mutex);
	if (m == nullptr)
		return false;
	DIDO_ASSERT(m->heldByCaller(), "a condition is waited on with its mutex held");

	waiters++;
	bool woken = true;
	if (timeout < 0)
		cond.wait(*m);
	else
		woken = cond.wait_for(*m, std::chrono::milliseconds(timeout)) == std::cv_status::no_timeout;
	waiters--;
	return woken;
}

Thread::Thread(Threadable *t)
	: threadable(t)
	, running(false)
	, handle(nullptr)
	, threadId(0)
{
}

Thread::~Thread()
{
	// Either a finished run nobody waited for, or the Threadable is being
	// destroyed on its own thread as the run ends: the OS reclaims it.
	Lock l(mutex);
	if (handle)
		SDL_DetachThread(handle);
}

bool Thread::start()
{
	Lock l(mutex);

	if (running)
		return false;

	// A finished run that was never waited for. No waiter holds this handle:
	// a waiter takes it out under the same lock before joining.
	if (handle)
	{
		SDL_WaitThread(handle, nullptr);
		handle = nullptr;
	}

	threadId = 0;

	// The run's own reference, taken before the OS thread can run.
	threadable->retain();
	handle = SDL_CreateThread(runner, threadable->getThreadName(), this);
	running = handle != nullptr;
	if (!running)
		threadable->release();

	return running;
}

void Thread::wait()
{
	// Joining itself would free the handle of a running thread.
	if (threadId.load() == SDL_ThreadID())
		return;

	Lock joining(joinMutex);

	SDL_Thread *joined;
	{
		Lock l(mutex);
		joined = handle;
		if (joined == nullptr)
			return;
		handle = nullptr;
	}

	// Outside the lock, so isRunning and the run's own clearing of running
	// never wait for the join. The run cleared running before it ended, and
	// a start made meanwhile owns running now, so it is left alone here.
	SDL_WaitThread(joined, nullptr);
}

bool Thread::isRunning()
{
	Lock l(mutex);
	return running;
}

int Thread::runner(void *data)
{
	Thread *self = static_cast<Thread *>(data);
	Threadable *t = self->threadable;

	self->threadId = SDL_ThreadID();

	t->threadFunction();

	{
		Lock l(self->mutex);
		self->running = false;
	}

	// May destroy the Threadable, and this Thread with it: touch neither after.
	t->release();
	return 0;
}

} // sdl
} // thread
} // dido
