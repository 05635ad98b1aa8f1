#include "Memoizer.h"
#include "RecursiveMutex.h"

#include <unordered_map>

namespace dido
{

namespace
{

struct MemoMap : std::unordered_map<void *, void *>
{
	MemoMap() { max_load_factor(1.0f); }
	thread::RecursiveMutex mutex;
};

// Built on first use so that no static initialiser can reach it unbuilt, and
// never destroyed: a Lua thread may still step a world while the process exits.
MemoMap &memoMap()
{
	static MemoMap *map = new MemoMap;
	return *map;
}

} // anonymous

void Memoizer::add(void *key, void *value)
{
	MemoMap &map = memoMap();
	thread::Lock lock(map.mutex);
	map[key] = value;
}

void Memoizer::remove(void *key)
{
	MemoMap &map = memoMap();
	thread::Lock lock(map.mutex);
	map.erase(key);
}

void *Memoizer::find(void *key)
{
	MemoMap &map = memoMap();
	thread::Lock lock(map.mutex);
	auto it = map.find(key);
	if (it == map.end())
		return nullptr;
	return it->second;
}

} // dido
