#pragma once

#include "common/Object.h"
#include "common/StringMap.h"

namespace dido
{
namespace physics
{

// The joint kinds and their Lua names, shared by every physics back end.
class Joint : public Object
{
public:
	enum Type
	{
		JOINT_INVALID,
		JOINT_DISTANCE,
		JOINT_REVOLUTE,
		JOINT_PRISMATIC,
		JOINT_MOUSE,
		JOINT_PULLEY,
		JOINT_GEAR,
		JOINT_FRICTION,
		JOINT_WELD,
		JOINT_WHEEL,
		JOINT_ROPE,
		JOINT_MOTOR,
		JOINT_MAX_ENUM
	};

	virtual ~Joint() {}

	static bool getConstant(const char *in, Type &out);
	static bool getConstant(Type in, const char *&out);

private:
	static StringMap<Type, JOINT_MAX_ENUM>::Entry typeEntries[];
	static StringMap<Type, JOINT_MAX_ENUM> types;
};

} // physics
} // dido
