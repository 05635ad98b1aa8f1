#include "RecursiveMutex.h"

#include <chrono>

namespace dido
{
namespace thread
{

void RecursiveMutex::wakeOne()
{
	std::lock_guard<std::mutex> l(sleepers);
	wake.notify_one();
}

void RecursiveMutex::lockContended()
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

void RecursiveConditional::signal()
{
	if (waiters.load() > 0)
		cond.notify_one();
}

void RecursiveConditional::notifyAll()
{
	cond.notify_all();
}

struct RecursiveConditional::WholeHold
{
	RecursiveMutex &m;
	int levels;

	void unlock()
	{
		levels = m.depth;
		m.depth = 1;
		m.unlock();
	}
	void lock()
	{
		m.lock();
		m.depth = levels;
	}
};

bool RecursiveConditional::wait(Mutex *mutex, int timeout)
{
	// Only the engine's own mutex can be waited on; anything else is an error.
	RecursiveMutex *m = dynamic_cast<RecursiveMutex *>(mutex);
	if (m == nullptr)
		return false;
	DIDO_ASSERT(m->heldByCaller(), "a condition is waited on with its mutex held");

	WholeHold hold{*m, 0};
	waiters++;
	bool woken = true;
	if (timeout < 0)
		cond.wait(hold);
	else
		woken = cond.wait_for(hold, std::chrono::milliseconds(timeout)) == std::cv_status::no_timeout;
	waiters--;
	return woken;
}

} // thread
} // dido
