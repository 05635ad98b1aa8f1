#include "Volatile.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace dido
{
namespace graphics
{

std::list<Volatile *> &Volatile::all = *new std::list<Volatile *>;

static std::recursive_mutex &volatileLock()
{
	static std::recursive_mutex m;
	return m;
}

Volatile::Volatile()
{
	std::lock_guard<std::recursive_mutex> lock(volatileLock());
	all.push_back(this);
}

Volatile::~Volatile()
{
	std::lock_guard<std::recursive_mutex> lock(volatileLock());
	all.remove(this);
}

bool Volatile::loadAll()
{
	// Loading runs on the GL thread; the lock only keeps the list whole while
	// other threads add or remove entries.
	std::lock_guard<std::recursive_mutex> lock(volatileLock());
	for (Volatile *v : all)
	{
		if (!v->loadVolatile())
			return false;
	}
	return true;
}

void Volatile::unloadAll()
{
	std::lock_guard<std::recursive_mutex> lock(volatileLock());
	for (Volatile *v : all)
		v->unloadVolatile();
}

} // graphics
} // dido
