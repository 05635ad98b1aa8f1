#include "Volatile.h"

#include "common/RecursiveMutex.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace dido
{
namespace graphics
{

std::list<Volatile *> &Volatile::all = *new std::list<Volatile *>;

// Never destroyed, like the list: a Lua thread may drop a volatile object
// while the process exits.
static thread::RecursiveMutex &volatileLock()
{
	static thread::RecursiveMutex *m = new thread::RecursiveMutex;
	return *m;
}

Volatile::Volatile()
{
	thread::Lock lock(volatileLock());
	all.push_back(this);
}

Volatile::~Volatile()
{
	withdraw();
}

void Volatile::withdraw()
{
	thread::Lock lock(volatileLock());
	if (listed)
		all.remove(this);
	listed = false;
}

bool Volatile::loadAll(std::string *reason)
{
	// Loading runs on the GL thread; the lock only keeps the list whole while
	// other threads add or remove entries.
	thread::Lock lock(volatileLock());
	for (Volatile *v : all)
	{
		try
		{
			if (!v->loadVolatile())
				return false;
		}
		catch (const std::exception &e)
		{
			if (reason != nullptr)
				*reason = e.what();
			return false;
		}
	}
	return true;
}

void Volatile::unloadAll()
{
	thread::Lock lock(volatileLock());
	for (Volatile *v : all)
		v->unloadVolatile();
}

} // graphics
} // dido
