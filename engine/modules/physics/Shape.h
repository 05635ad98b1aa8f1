#pragma once

#include "common/Object.h"
#include "common/StringMap.h"

namespace dido
{
namespace physics
{

// The shape kinds and their Lua names, shared by every physics back end.
class Shape : public Object
{
public:
	enum Type
	{
		SHAPE_INVALID,
		SHAPE_CIRCLE,
		SHAPE_POLYGON,
		SHAPE_EDGE,
		SHAPE_CHAIN,
		SHAPE_MAX_ENUM
	};

	virtual ~Shape() {}

	static bool getConstant(const char *in, Type &out);
	static bool getConstant(Type in, const char *&out);

private:
	static StringMap<Type, SHAPE_MAX_ENUM>::Entry typeEntries[];
	static StringMap<Type, SHAPE_MAX_ENUM> types;
};

} // physics
} // dido
