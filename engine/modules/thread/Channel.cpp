#include "Channel.h"
#include "common/Exception.h"
#include "modules/event/Event.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace dido
{
namespace thread
{

namespace
{

typedef std::map<std::string, Channel *> ChannelRegistry;

// Made on first use and freed when it empties. The map holds no references:
// a named channel removes its own entry as it is destroyed.
ChannelRegistry *registry = nullptr;

// A function-local static, so it exists before the first lookup even when
// the first lookups come from several threads at once; never destroyed, as a
// Lua thread may still look up a channel while the process exits. Lock order:
// a channel's mutex may be held when this one is taken (a message dropped
// under the lock can hold the last reference to another named channel), never
// the reverse.
RecursiveMutex &registryMutex()
{
	static RecursiveMutex *m = new RecursiveMutex;
	return *m;
}

// The last boot cycle that has ended.
std::atomic<uint64_t> endedCycle(0);

// The channels some thread waits on right now, one entry per waiter. Lock
// order: a channel's mutex, then this one; the waker takes the channels'
// mutexes only after letting this one go.
struct Waiting
{
	RecursiveMutex mutex;
	std::multiset<Channel *> channels;
};

Waiting &waiting()
{
	static Waiting *w = new Waiting;
	return *w;
}

// Registers a waiter for as long as it waits.
class WaitEntry
{
public:
	explicit WaitEntry(Channel *c)
	{
		Waiting &w = waiting();
		Lock lock(w.mutex);
		it = w.channels.insert(c);
	}

	~WaitEntry()
	{
		Waiting &w = waiting();
		Lock lock(w.mutex);
		w.channels.erase(it);
	}

private:
	std::multiset<Channel *>::iterator it;
};

} // anonymous

Channel::Channel()
	: named(false)
	, sent(0)
	, received(0)
{
}

Channel::Channel(const std::string &name)
	: named(true)
	, name(name)
	, sent(0)
	, received(0)
{
}

Channel::~Channel()
{
	if (!named)
		return;

	Lock lock(registryMutex());
	if (registry == nullptr)
		return;

	// A lookup that met this channel dying may already have put a fresh one
	// of the same name in its place; that entry is not ours to remove.
	auto it = registry->find(name);
	if (it != registry->end() && it->second == this)
		registry->erase(it);

	if (registry->empty())
	{
		delete registry;
		registry = nullptr;
	}
}

Channel *Channel::getChannel(const std::string &name)
{
	Lock lock(registryMutex());

	if (registry == nullptr)
		registry = new ChannelRegistry;

	auto it = registry->find(name);
	// A channel whose last reference is already gone is being destroyed on
	// another thread and must not come back to life.
	if (it != registry->end() && it->second->tryRetain())
		return it->second;

	Channel *c = new Channel(name);
	(*registry)[name] = c;
	return c;
}

void Channel::lockMutex()
{
	mutex.lock();
}

void Channel::unlockMutex()
{
	mutex.unlock();
}

void Channel::endBootCycle(uint64_t cycle, std::chrono::steady_clock::time_point deadline)
{
	endedCycle = cycle;

	std::vector<Channel *> woken;
	{
		Waiting &w = waiting();
		Lock lock(w.mutex);
		for (Channel *c : w.channels)
			if ((woken.empty() || woken.back() != c) && c->tryRetain())
				woken.push_back(c);
	}

	// Under each channel's mutex, so no waiter is between its check and its
	// wait. That mutex may be held for long, though: by an ended game's thread
	// whose performAtomic waits on another of these channels, which only a
	// later wake here ends. So the lock is only tried. Waiters already waiting
	// are woken without it, and one between its check and its wait holds the
	// mutex just for that moment: the next try gets in.
	while (!woken.empty())
	{
		std::vector<Channel *> held;
		for (Channel *c : woken)
		{
			if (c->mutex.tryLock())
			{
				c->cond.broadcast();
				c->mutex.unlock();
				c->release();
			}
			else
			{
				c->cond.broadcast();
				held.push_back(c);
			}
		}
		woken.swap(held);
		if (woken.empty() || std::chrono::steady_clock::now() >= deadline)
			break;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	for (Channel *c : woken)
		c->release();
}

void Channel::waitForChange()
{
	DIDO_ASSERT(mutex.heldByCaller(), "a channel waits with its mutex held");

	// Registered before the check: an end of the cycle that comes after the
	// check finds this waiter and wakes it.
	WaitEntry entry(this);
	uint64_t ended = endedCycle.load();
	if (ended != 0 && event::Event::getCallerCycle() <= ended)
		throw Exception("The game restarted while this thread waited on a channel.");

	// The wait gives back every level held, a performAtomic's too.
	cond.wait(&mutex, -1);
}

void Channel::supply(const Variant &var)
{
	Lock lock(mutex);

	uint64_t id = push(var);
	try
	{
		while (received < id)
			waitForChange();
	}
	catch (...)
	{
		// Not taken yet (the lock was held since the check): the message is
		// still queued, and goes with the error.
		takeBack(id);
		throw;
	}
}

void Channel::takeBack(uint64_t id)
{
	DIDO_ASSERT(mutex.heldByCaller(), "a channel takes a message back with its mutex held");
	auto it = std::lower_bound(queue.begin(), queue.end(), id,
		[](const Message &m, uint64_t wanted) { return m.id < wanted; });
	if (it == queue.end() || it->id != id)
		return;

	// Safe under the lock: the supplier still holds the value and the
	// channel, so neither is the last reference.
	queue.erase(it);
	cond.broadcast();

	// Pending messages kept a named channel alive.
	if (named && queue.empty())
		release();
}

void Channel::demand(Variant *var)
{
	bool releaseSelf = false;
	{
		Lock lock(mutex);
		while (!popLocked(var, releaseSelf))
			waitForChange();
	}
	if (releaseSelf)
		release();
}

bool Channel::peek(Variant *var)
{
	Lock lock(mutex);

	if (queue.empty())
		return false;

	*var = queue.front().value;
	return true;
}

int Channel::getCount()
{
	Lock lock(mutex);
	return (int) queue.size();
}

void Channel::clear()
{
	// The messages are destroyed outside the lock: one of them may hold the
	// last reference to an object whose destructor takes other locks.
	std::deque<Message> discarded;
	bool releaseSelf = false;
	{
		Lock lock(mutex);

		if (queue.empty())
			return;

		discarded.swap(queue);
		received = sent;
		cond.broadcast();

		releaseSelf = named;
	}
	if (releaseSelf)
		release();
}

} // thread
} // dido
