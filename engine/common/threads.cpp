#include "threads.h"
#include "RecursiveMutex.h"
#include "sdl/threads.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace dido
{
namespace thread
{

EmptyLock::EmptyLock()
	: mutex(nullptr)
{
}

EmptyLock::~EmptyLock()
{
	if (mutex)
		mutex->unlock();
}

// The new mutex is taken before the old one goes, so the holder is never
// without a lock while passing from one to the next.
void EmptyLock::setLock(Mutex *m)
{
	if (m)
		m->lock();
	if (mutex)
		mutex->unlock();
	mutex = m;
}

void EmptyLock::setLock(Mutex &m)
{
	setLock(&m);
}

Threadable::Threadable()
	: owner(newThread(this))
{
}

Threadable::~Threadable()
{
	delete owner;
}

bool Threadable::start()
{
	return owner->start();
}

void Threadable::wait()
{
	owner->wait();
}

bool Threadable::isRunning() const
{
	return owner->isRunning();
}

const char *Threadable::getThreadName() const
{
	return threadName.empty() ? nullptr : threadName.c_str();
}

namespace
{

struct ExitStops
{
	// Not the engine's recursive lock: the exit handler keeps this one for
	// good, and an owner made or dropped on the exiting thread itself must
	// never get in to edit the list under the handler's walk.
	std::mutex mutex;
	std::vector<ExitStop *> list;
};

// Never destroyed: the exit handler and owners made or torn down during the
// exit use it to the end.
ExitStops &exitStops()
{
	static ExitStops *stops = new ExitStops;
	return *stops;
}

} // anonymous

ExitStop::ExitStop(std::function<void()> stop, std::function<void()> close)
	: stop(std::move(stop))
	, close(std::move(close))
{
	static std::once_flag installed;
	std::call_once(installed, installHandler);

	ExitStops &stops = exitStops();
	std::lock_guard<std::mutex> lock(stops.mutex);
	stops.list.push_back(this);
}

ExitStop::~ExitStop()
{
	ExitStops &stops = exitStops();
	std::lock_guard<std::mutex> lock(stops.mutex);
	stops.list.erase(std::remove(stops.list.begin(), stops.list.end(), this), stops.list.end());
}

void ExitStop::installHandler()
{
	atexit(stopAll);
}

// Keeps the list's lock to the end of the process, so no owner comes or goes
// meanwhile. A worker never makes or destroys another worker's owner, so none
// of the workers it waits for needs the lock.
void ExitStop::stopAll()
{
	// Installed more than once: the newest, which runs first, does the work.
	static std::atomic<bool> ran(false);
	if (ran.exchange(true))
		return;

	ExitStops &stops = exitStops();
	stops.mutex.lock();
	for (auto it = stops.list.rbegin(); it != stops.list.rend(); ++it)
		(*it)->stop();
	for (auto it = stops.list.rbegin(); it != stops.list.rend(); ++it)
	{
		if ((*it)->close)
			(*it)->close();
	}
}

MutexRef::MutexRef()
	: mutex(newMutex())
{
}

MutexRef::~MutexRef()
{
	delete mutex;
}

ConditionalRef::ConditionalRef()
	: conditional(newConditional())
{
}

ConditionalRef::~ConditionalRef()
{
	delete conditional;
}

bool heldByCaller(const Mutex &m)
{
	const RecursiveMutex *own = dynamic_cast<const RecursiveMutex *>(&m);
	return own == nullptr || own->heldByCaller();
}

Mutex *newMutex()
{
	return new sdl::Mutex();
}

Conditional *newConditional()
{
	return new sdl::Conditional();
}

Thread *newThread(Threadable *t)
{
	return new sdl::Thread(t);
}

} // thread
} // dido
