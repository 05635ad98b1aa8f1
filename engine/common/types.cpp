#include "types.h"
#include "RecursiveMutex.h"
#include "StringMap.h"

namespace dido
{

namespace
{

constexpr Type parents[TYPE_COUNT] = {
#define DIDO_TYPE(id, parent) TYPE_##parent,
#include "typelist.h"
#undef DIDO_TYPE
};

constexpr bool parentsComeFirst()
{
	for (int i = TYPE_OBJECT + 1; i < TYPE_COUNT; i++)
		if (parents[i] >= i)
			return false;
	return true;
}
static_assert(parentsComeFirst(), "a type's parent must come before it in typelist.h");

struct FlagTable
{
	TypeBits bits[TYPE_COUNT] = {};

	constexpr FlagTable()
	{
		bits[TYPE_INVALID] = TypeBits(1) << TYPE_INVALID;
		bits[TYPE_OBJECT] = TypeBits(1) << TYPE_OBJECT;
		// Parents come before children, so one pass in id order suffices.
		for (int i = TYPE_OBJECT + 1; i < TYPE_COUNT; i++)
			bits[i] = (TypeBits(1) << i) | bits[parents[i]];
	}
};

// Built at compile time, so it is ready before any static initialiser runs.
constexpr FlagTable flagTable;

// Names are recorded once per id, by whichever registration comes first; one
// lock keeps Lua threads registering beside the main thread safe.
struct NameTable
{
	thread::RecursiveMutex mutex;
	StringMap<Type, TYPE_COUNT> names;
};

// Never destroyed: Lua threads may still register types while the process exits.
NameTable &nameTable()
{
	static NameTable *table = new NameTable;
	return *table;
}

} // anonymous

const TypeBits *typeFlags = flagTable.bits;

void addTypeName(Type id, const char *name)
{
	NameTable &table = nameTable();
	thread::Lock lock(table.mutex);

	const char *existing = nullptr;
	if (table.names.find(id, existing))
		return;
	table.names.add(name, id);
}

bool getTypeName(const char *name, Type &out)
{
	NameTable &table = nameTable();
	thread::Lock lock(table.mutex);
	return table.names.find(name, out);
}

bool getTypeName(Type id, const char *&out)
{
	NameTable &table = nameTable();
	thread::Lock lock(table.mutex);
	return table.names.find(id, out);
}

} // dido
