#pragma once

#include "common/Object.h"
#include "common/StringMap.h"

namespace dido
{
namespace physics
{

// The body kinds and their Lua names, shared by every physics back end.
class Body : public Object
{
public:
	enum Type
	{
		BODY_INVALID,
		BODY_STATIC,
		BODY_DYNAMIC,
		BODY_KINEMATIC,
		BODY_MAX_ENUM
	};

	virtual ~Body() {}

	static bool getConstant(const char *in, Type &out);
	static bool getConstant(Type in, const char *&out);

private:
	static StringMap<Type, BODY_MAX_ENUM>::Entry typeEntries[];
	static StringMap<Type, BODY_MAX_ENUM> types;
};

} // physics
} // dido
