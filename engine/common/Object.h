#pragma once

#include "common/assertion.h"

#include <atomic>

namespace dido
{

// Intrusively reference-counted base of everything a script can hold.
// A new object belongs to its creator with one reference.
class Object
{
public:
	Object() : count(1) {}
	// A copy starts with its own single reference.
	Object(const Object &) : count(1) {}
	Object &operator=(const Object &) { return *this; }
	virtual ~Object() = 0;

	// Only a live object is retained: one whose count reached zero is being
	// destroyed, and a reference to it would outlive it (tryRetain below).
	void retain()
	{
		int before = count.fetch_add(1, std::memory_order_relaxed);
		DIDO_ASSERT(before > 0, "a retained object is alive");
	}

	void release()
	{
#ifdef __SANITIZE_THREAD__
		// The thread sanitizer does not model fences.
		int before = count.fetch_sub(1, std::memory_order_acq_rel);
		DIDO_ASSERT(before > 0, "a released object holds a reference");
		if (before == 1)
			delete this;
#else
		int before = count.fetch_sub(1, std::memory_order_release);
		DIDO_ASSERT(before > 0, "a released object holds a reference");
		if (before == 1)
		{
			std::atomic_thread_fence(std::memory_order_acquire);
			delete this;
		}
#endif
	}

	int getReferenceCount() const { return count.load(); }

	// Takes a reference only while the object is alive: a process-wide
	// registry can meet an object whose last reference is being dropped.
	bool tryRetain()
	{
		int c = count.load(std::memory_order_relaxed);
		while (c > 0)
		{
			if (count.compare_exchange_weak(c, c + 1, std::memory_order_relaxed))
				return true;
		}
		return false;
	}

private:
	std::atomic<int> count;
};

} // dido
