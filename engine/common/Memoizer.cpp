#include "Memoizer.h"

#include <unordered_map>

namespace dido
{

namespace
{

struct MemoMap : std::unordered_map<void *, void *>
{
	MemoMap() { max_load_factor(1.0f); }
};

// Built on first use so that no static initialiser can reach it unbuilt.
MemoMap &memoMap()
{
	static MemoMap map;
	return map;
}

} // anonymous

void Memoizer::add(void *key, void *value)
{
	memoMap()[key] = value;
}

void Memoizer::remove(void *key)
{
	memoMap().erase(key);
}

void *Memoizer::find(void *key)
{
	MemoMap &map = memoMap();
	auto it = map.find(key);
	if (it == map.end())
		return nullptr;
	return it->second;
}

} // dido
