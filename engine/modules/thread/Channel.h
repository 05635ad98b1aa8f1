#pragma once

#include "common/Object.h"
#include "common/Variant.h"
#include "common/threads.h"
#include "common/sdl/threads.h"

#include <cstdint>
#include <deque>
#include <mutex>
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
	void supply(const Variant &var);

	bool pop(Variant *var);
	void demand(Variant *var);
	bool peek(Variant *var);

	int getCount();
	void clear();

	// For runs of operations that must be atomic to other threads.
	void lockMutex();
	void unlockMutex();

	bool isNamed() const { return named; }
	const std::string &getName() const { return name; }

private:
	explicit Channel(const std::string &name);

	typedef std::lock_guard<sdl::Mutex> Hold;

	// Waits on cond with every level of the recursive mutex given up, then
	// takes all of them back: a condition wait frees one level only, so a wait
	// inside performAtomic would otherwise keep the channel locked for ever.
	void waitForChange();

	bool popLocked(Variant *var, bool &releaseSelf);

	// The engine's own mutex and condition, held directly rather than through
	// their interfaces: every channel call locks, and the inlined free-lock
	// path is a good part of what a push or pop costs over a bare queue's.
	sdl::Mutex mutex;
	sdl::Conditional cond;
	std::deque<Variant> queue;
	bool named;
	std::string name;
	uint64_t sent;
	uint64_t received;
};

} // thread
} // dido
