#pragma once

#include <cstdint>

namespace dido
{

enum Type
{
#define DIDO_TYPE(id, parent) TYPE_##id,
#include "typelist.h"
#undef DIDO_TYPE
	TYPE_COUNT
};

// Bit set per type: bit Y is set in typeFlags[X] exactly when an X is a Y.
// 128 bits: room for every object type and one type per module.
__extension__ typedef unsigned __int128 TypeBits;
static_assert(TYPE_COUNT <= sizeof(TypeBits) * 8, "every type needs its own bit in TypeBits");
extern const TypeBits *typeFlags;

inline bool typeIsA(uint32_t type, Type base)
{
	return type > TYPE_INVALID && type < TYPE_COUNT && (typeFlags[type] & (TypeBits(1) << base)) != 0;
}

// The hash of StringMap, which also holds the type names.
inline uint32_t hashName(const char *name)
{
	uint32_t h = 5381;
	for (const char *c = name; *c; c++)
		h = h * 33 + (uint32_t) (int32_t) (signed char) *c;
	return h;
}

// Names must live for the whole process; they are not copied.
void addTypeName(Type id, const char *name);
bool getTypeName(const char *name, Type &out);
bool getTypeName(Type id, const char *&out);

} // dido
