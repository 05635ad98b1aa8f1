#pragma once

#include "common/assertion.h"
#include "common/threads.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace dido
{
namespace thread
{

// The engine's own recursive mutex: taking a free one is one atomic
// operation, since every checked call on a shared object takes one (SDL's
// goes through two libraries to a pthread mutex). A thread that finds it held
// spins briefly, then sleeps until it is given back. Final and inline, so an
// object that holds one by value locks it without a call.
class RecursiveMutex final : public Mutex
{
public:
	RecursiveMutex() = default;
	~RecursiveMutex() override = default;

	RecursiveMutex(const RecursiveMutex &) = delete;
	RecursiveMutex &operator=(const RecursiveMutex &) = delete;

	void lock() override { acquire(true); }
	// Takes the mutex only if that needs no wait.
	bool tryLock() { return acquire(false); }

	void unlock() override
	{
		DIDO_ASSERT(heldByCaller(), "a mutex is unlocked only by its holder");
		if (--depth > 0)
			return;
		owner.store(nullptr, std::memory_order_relaxed);
		if (state.exchange(FREE, std::memory_order_release) == CONTENDED)
			wakeOne();
	}

	// The levels the calling thread holds; asked only by the holder.
	int heldLevels() const { return depth; }
	// Any thread may ask: only a thread itself ever stores its own tag.
	bool heldByCaller() const { return owner.load(std::memory_order_relaxed) == tag(); }

private:
	friend class RecursiveConditional;

	bool acquire(bool wait)
	{
		const void *self = tag();
		if (owner.load(std::memory_order_relaxed) == self)
		{
			depth++;
			return true;
		}
		int expected = FREE;
		if (!state.compare_exchange_strong(expected, HELD, std::memory_order_acquire, std::memory_order_relaxed))
		{
			if (!wait)
				return false;
			lockContended();
		}
		owner.store(self, std::memory_order_relaxed);
		depth = 1;
		return true;
	}

	enum { FREE, HELD, CONTENDED };

	// Its address tells live threads apart. The engine is linked statically
	// into one program, so this is one variable per thread.
	static const void *tag()
	{
		static thread_local char threadTag;
		return &threadTag;
	}
	void wakeOne();

	void lockContended();

	std::atomic<int> state{FREE};
	// The holder's tag; only a thread itself ever stores its own.
	std::atomic<const void *> owner{nullptr};
	// Levels held; read and written only by the holder.
	int depth = 0;
	std::mutex sleepers;
	std::condition_variable wake;
};

// The condition that goes with RecursiveMutex; it waits on no other mutex.
class RecursiveConditional final : public Conditional
{
public:
	RecursiveConditional() = default;
	~RecursiveConditional() override = default;

	RecursiveConditional(const RecursiveConditional &) = delete;
	RecursiveConditional &operator=(const RecursiveConditional &) = delete;

	// Nearly free when nobody waits.
	void signal() override;
	void broadcast() override
	{
		if (waiters.load() > 0)
			notifyAll();
	}
	// Gives back every level the caller holds, not one: a waiter that holds
	// the mutex twice would otherwise keep out whoever is to wake it. Once
	// woken it holds as many levels again.
	bool wait(Mutex *mutex, int timeout = -1) override;

private:
	// What the wait unlocks and locks again: every level held.
	struct WholeHold;

	void notifyAll();

	// Changed only by waiters holding the mutex, so a signaller that changed
	// what they wait for under that mutex sees each of them.
	std::atomic<int> waiters{0};
	std::condition_variable_any cond;
};

} // thread
} // dido
