#pragma once

#include "common/Object.h"
#include "common/Variant.h"
#include "common/assertion.h"
#include "common/RecursiveMutex.h"
#include "common/threads.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

namespace dido
{
namespace thread
{

// A locked first-in first-out queue of Variants shared between Lua states.
// Named channels live in a process-wide registry and are found by name from
// any thread; while one holds messages it keeps itself alive.
class Channel : public Object
{
public:
	Channel();
	virtual ~Channel();

	// The named channel, created on first use; the reference is the caller's.
	static Channel *getChannel(const std::string &name);

	// Ids count pushes from 1.
	uint64_t push(Variant var);
	// Returns once this very message has been taken, or the channel cleared.
	// A supply that gives up (its game restarted) takes its message back out
	// first, so an error always means the message was not delivered.
	void supply(const Variant &var);

	bool pop(Variant *var);
	void demand(Variant *var);
	bool peek(Variant *var);

	int getCount();
	void clear();

	// For runs of operations that must be atomic to other threads.
	void lockMutex();
	void unlockMutex();

	// Marks the boot cycle as ended and wakes every thread waiting in supply
	// or demand: those that work for an ended cycle give up. A channel whose
	// mutex stays held past the deadline is woken without it.
	static void endBootCycle(uint64_t cycle, std::chrono::steady_clock::time_point deadline);

	bool isNamed() const { return named; }
	const std::string &getName() const { return name; }

private:
	explicit Channel(const std::string &name);

	// Waits on cond for a change. Throws instead when the calling thread's
	// boot cycle has ended: nothing of that game is left to answer it.
	void waitForChange();

	// Removes the still queued message of this id; the caller holds mutex.
	void takeBack(uint64_t id);

	// The caller holds mutex.
	bool popLocked(Variant *var, bool &releaseSelf);

	// The engine's own mutex and condition, held directly rather than through
	// their interfaces: every channel call locks, and the inlined free-lock
	// path is a good part of what a push or pop costs over a bare queue's.
	RecursiveMutex mutex;
	RecursiveConditional cond;
	// Each message with its id. Ids rise from front to back, but need not be
	// consecutive: a supply that gave up took its own message out.
	struct Message
	{
		uint64_t id;
		Variant value;
	};
	std::deque<Message> queue;
	bool named;
	std::string name;
	uint64_t sent;
	// The id of the last message taken (all before it were taken too).
	uint64_t received;
};

// Push and pop are inline: a script's push or pop is little more than them.
inline uint64_t Channel::push(Variant var)
{
	Lock lock(mutex);

	// Pending messages keep a named channel alive after its users let go.
	if (named && queue.empty())
		retain();

	queue.push_back(Message{++sent, std::move(var)});
	cond.broadcast();
	return sent;
}

inline bool Channel::popLocked(Variant *var, bool &releaseSelf)
{
	DIDO_ASSERT(mutex.heldByCaller(), "a channel pops with its mutex held");
	if (queue.empty())
		return false;

	// Taken out before the slot goes, so the compiler sees the slot is empty
	// and destroys nothing there.
	Variant message(std::move(queue.front().value));
	received = queue.front().id;
	queue.pop_front();
	cond.broadcast();

	if (named && queue.empty())
		releaseSelf = true;
	*var = std::move(message);
	return true;
}

inline bool Channel::pop(Variant *var)
{
	bool releaseSelf = false;
	bool popped;
	{
		Lock lock(mutex);
		popped = popLocked(var, releaseSelf);
	}
	// After the mutex is free: this may be the last reference.
	if (releaseSelf)
		release();
	return popped;
}

} // thread
} // dido
