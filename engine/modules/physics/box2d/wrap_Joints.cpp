/*
 * Binds the specific joint types to Lua. The wrappers hold almost no logic: each names a C++ joint
 * class, its Type value and usually a member function, and a small template does the rest. The
 * templates check argument 1 with checkkind, read the further arguments, call the member and push
 * the results, so error handling is the same from one joint to the next. Each section ends with a
 * method table and a luaopen function that registers it together with w_Joint_functions.
 * GearJoint's getJoints is written out by hand because it returns joints rather than numbers.
 */
#include "wrap_Joint.h"

namespace dido
{
namespace physics
{
namespace box2d
{

namespace
{

// Fetches the joint from index 1. T and type are independent arguments, and the compiler cannot
// tell when they disagree, so a wrapper must name the class and the Type value of the same joint
// kind.
template <typename T>
T *checkkind(lua_State *L, Type type)
{
	return luax_checkvalid<T>(L, 1, type, "Attempt to use destroyed joint.");
}

// Callers spell out T instead of letting it be deduced. For a getter inherited from a base class,
// the pointer would have the base as its class, and deduction would then choose the base rather
// than the joint kind being checked.
template <typename T>
int getf(lua_State *L, Type type, float (T::*get)() const)
{
	lua_pushnumber(L, (checkkind<T>(L, type)->*get)());
	return 1;
}

// Same path as getf, but the result reaches Lua as a real boolean. Pushing it as a number would
// make false come out as 0, which Lua treats as true.
template <typename T>
int getb(lua_State *L, Type type, bool (T::*get)() const)
{
	luax_pushboolean(L, (checkkind<T>(L, type)->*get)());
	return 1;
}

// A value at an inverse time step (a required number).
template <typename T>
int getdt(lua_State *L, Type type, float (T::*get)(float) const)
{
	// The joint is checked before the number, so a destroyed joint is reported even when the
	// argument is missing too. An inverse time step is steps per second: for a step of 1/60 s the
	// script passes 60.
	T *j = checkkind<T>(L, type);
	lua_pushnumber(L, (j->*get)(luax_checkfloat(L, 2)));
	return 1;
}

template <typename T>
int get2(lua_State *L, Type type, void (T::*get)(float &, float &) const)
{
	// Left unset on purpose of the out-parameters: a getter used here has to write both of them,
	// since both are pushed.
	float x, y;
	(checkkind<T>(L, type)->*get)(x, y);
	lua_pushnumber(L, x);
	lua_pushnumber(L, y);
	return 2;
}

// Four-value form of get2. The values go to Lua in the order of the getter's parameters, so that
// order is part of the script interface.
template <typename T>
int get4(lua_State *L, Type type, void (T::*get)(float &, float &, float &, float &) const)
{
	float a, b, c, d;
	(checkkind<T>(L, type)->*get)(a, b, c, d);
	lua_pushnumber(L, a);
	lua_pushnumber(L, b);
	lua_pushnumber(L, c);
	lua_pushnumber(L, d);
	return 4;
}

// Setters report a refused value as a Lua error and leave the joint as it was.
template <typename T>
int setf(lua_State *L, Type type, void (T::*set)(float))
{
	T *j = checkkind<T>(L, type);
	// Read outside the lambda, so a wrong argument type never reaches the setter. Lua numbers are
	// normally doubles and are narrowed here: 0.1 goes on as about 0.100000001, which a script may
	// notice when it compares a value it reads back.
	float v = luax_checkfloat(L, 2);
	luax_catchexcept(L, [&]() { (j->*set)(v); });
	return 0;
}

// Reads both numbers before calling the setter once. If the second is missing or of the wrong
// type, the first has not been applied either.
template <typename T>
int set2(lua_State *L, Type type, void (T::*set)(float, float))
{
	T *j = checkkind<T>(L, type);
	float a = luax_checkfloat(L, 2);
	float b = luax_checkfloat(L, 3);
	luax_catchexcept(L, [&]() { (j->*set)(a, b); });
	return 0;
}

// Calls the setter directly instead of through luax_catchexcept, so it suits setters that do not
// throw. The argument is converted rather than checked, by luax_toboolean.
template <typename T>
int setb(lua_State *L, Type type, void (T::*set)(bool))
{
	T *j = checkkind<T>(L, type);
	(j->*set)(luax_toboolean(L, 2));
	return 0;
}

// Returns the lower limit and then the upper one. It takes no member pointers and calls the two
// getters by name, so T must provide both; RevoluteJoint and PrismaticJoint are the kinds that use
// it.
template <typename T>
int limits(lua_State *L, Type type)
{
	T *j = checkkind<T>(L, type);
	lua_pushnumber(L, j->getLowerLimit());
	lua_pushnumber(L, j->getUpperLimit());
	return 2;
}

} // anonymous


// A length the joint refuses comes back as a Lua error through setf, with the old length still in
// place.
int w_DistanceJoint_setLength(lua_State *L)
{
	return setf<DistanceJoint>(L, TYPE_DISTANCE_JOINT, &DistanceJoint::setLength);
}

int w_DistanceJoint_getLength(lua_State *L)
{
	return getf<DistanceJoint>(L, TYPE_DISTANCE_JOINT, &DistanceJoint::getLength);
}

// In Box2D a frequency of 0 switches the spring behaviour off and leaves the distance rigid.
int w_DistanceJoint_setFrequency(lua_State *L)
{
	return setf<DistanceJoint>(L, TYPE_DISTANCE_JOINT, &DistanceJoint::setFrequency);
}

int w_DistanceJoint_getFrequency(lua_State *L)
{
	return getf<DistanceJoint>(L, TYPE_DISTANCE_JOINT, &DistanceJoint::getFrequency);
}

// In Box2D a ratio of 1 is critical damping; smaller values let the spring swing past its rest
// length before it settles.
int w_DistanceJoint_setDampingRatio(lua_State *L)
{
	return setf<DistanceJoint>(L, TYPE_DISTANCE_JOINT, &DistanceJoint::setDampingRatio);
}

int w_DistanceJoint_getDampingRatio(lua_State *L)
{
	return getf<DistanceJoint>(L, TYPE_DISTANCE_JOINT, &DistanceJoint::getDampingRatio);
}

// A wrapper can be called from Lua only through its entry in a table like this one. The pair of
// null pointers marks the end and has to stay last, as entries after it would not be seen.
static const luaL_Reg w_DistanceJoint_functions[] =
{
	{ "setLength", w_DistanceJoint_setLength },
	{ "getLength", w_DistanceJoint_getLength },
	{ "setFrequency", w_DistanceJoint_setFrequency },
	{ "getFrequency", w_DistanceJoint_getFrequency },
	{ "setDampingRatio", w_DistanceJoint_setDampingRatio },
	{ "getDampingRatio", w_DistanceJoint_getDampingRatio },
	{ nullptr, nullptr }
};

int luaopen_distancejoint(lua_State *L)
{
	// w_Joint_functions brings in the common methods such as getBodies and destroy, so the table
	// above lists just what is particular to this kind. The trailing nullptr ends the variable
	// argument list.
	return luax_register_type(L, TYPE_DISTANCE_JOINT, "DistanceJoint", w_Joint_functions, w_DistanceJoint_functions, nullptr);
}

int w_RevoluteJoint_getJointAngle(lua_State *L)
{
	return getf<RevoluteJoint>(L, TYPE_REVOLUTE_JOINT, &RevoluteJoint::getJointAngle);
}

int w_RevoluteJoint_getJointSpeed(lua_State *L)
{
	return getf<RevoluteJoint>(L, TYPE_REVOLUTE_JOINT, &RevoluteJoint::getJointSpeed);
}

// Switches the motor without touching its speed or maximum torque, which have setters of their
// own.
int w_RevoluteJoint_setMotorEnabled(lua_State *L)
{
	return setb<RevoluteJoint>(L, TYPE_REVOLUTE_JOINT, &RevoluteJoint::setMotorEnabled);
}

int w_RevoluteJoint_isMotorEnabled(lua_State *L)
{
	return getb<RevoluteJoint>(L, TYPE_REVOLUTE_JOINT, &RevoluteJoint::isMotorEnabled);
}

int w_RevoluteJoint_setMaxMotorTorque(lua_State *L)
{
	return setf<RevoluteJoint>(L, TYPE_REVOLUTE_JOINT, &RevoluteJoint::setMaxMotorTorque);
}

// Goes through setf, so unlike setMotorEnabled it demands a number and can report a refusal.
int w_RevoluteJoint_setMotorSpeed(lua_State *L)
{
	return setf<RevoluteJoint>(L, TYPE_REVOLUTE_JOINT, &RevoluteJoint::setMotorSpeed);
}

int w_RevoluteJoint_getMotorSpeed(lua_State *L)
{
	return getf<RevoluteJoint>(L, TYPE_REVOLUTE_JOINT, &RevoluteJoint::getMotorSpeed);
}

// Needs the inverse time step as argument 2, because the torque is worked out from what the solver
// applied during a step. getMaxMotorTorque reads a setting and takes no argument.
int w_RevoluteJoint_getMotorTorque(lua_State *L)
{
	return getdt<RevoluteJoint>(L, TYPE_REVOLUTE_JOINT, &RevoluteJoint::getMotorTorque);
}

int w_RevoluteJoint_getMaxMotorTorque(lua_State *L)
{
	return getf<RevoluteJoint>(L, TYPE_REVOLUTE_JOINT, &RevoluteJoint::getMaxMotorTorque);
}

// Turning limits on or off is separate from their values, so a script can set the range first and
// enable it afterwards.
int w_RevoluteJoint_setLimitsEnabled(lua_State *L)
{
	return setb<RevoluteJoint>(L, TYPE_REVOLUTE_JOINT, &RevoluteJoint::setLimitsEnabled);
}

int w_RevoluteJoint_hasLimitsEnabled(lua_State *L)
{
	return getb<RevoluteJoint>(L, TYPE_REVOLUTE_JOINT, &RevoluteJoint::hasLimitsEnabled);
}

// Changes one end of the range only. When both ends move, setLimits avoids passing through a range
// whose lower end is above its upper end.
int w_RevoluteJoint_setUpperLimit(lua_State *L)
{
	return setf<RevoluteJoint>(L, TYPE_REVOLUTE_JOINT, &RevoluteJoint::setUpperLimit);
}

int w_RevoluteJoint_setLowerLimit(lua_State *L)
{
	return setf<RevoluteJoint>(L, TYPE_REVOLUTE_JOINT, &RevoluteJoint::setLowerLimit);
}

// Hands both numbers over in one call. Moving a range from 0..1 to 5..6 with setLowerLimit first
// would ask for 5..1 on the way, and this call has no such middle state.
int w_RevoluteJoint_setLimits(lua_State *L)
{
	return set2<RevoluteJoint>(L, TYPE_REVOLUTE_JOINT, &RevoluteJoint::setLimits);
}

int w_RevoluteJoint_getLowerLimit(lua_State *L)
{
	return getf<RevoluteJoint>(L, TYPE_REVOLUTE_JOINT, &RevoluteJoint::getLowerLimit);
}

int w_RevoluteJoint_getUpperLimit(lua_State *L)
{
	return getf<RevoluteJoint>(L, TYPE_REVOLUTE_JOINT, &RevoluteJoint::getUpperLimit);
}

// Returns two values, lower first, so a script can store the pair and read it back with a single
// call.
int w_RevoluteJoint_getLimits(lua_State *L)
{
	return limits<RevoluteJoint>(L, TYPE_REVOLUTE_JOINT);
}

int w_RevoluteJoint_getReferenceAngle(lua_State *L)
{
	return getf<RevoluteJoint>(L, TYPE_REVOLUTE_JOINT, &RevoluteJoint::getReferenceAngle);
}

// The names in this table are the script interface: renaming a C++ wrapper is harmless to scripts,
// but changing a string here is not.
static const luaL_Reg w_RevoluteJoint_functions[] =
{
	{ "getJointAngle", w_RevoluteJoint_getJointAngle },
	{ "getJointSpeed", w_RevoluteJoint_getJointSpeed },
	{ "setMotorEnabled", w_RevoluteJoint_setMotorEnabled },
	{ "isMotorEnabled", w_RevoluteJoint_isMotorEnabled },
	{ "setMaxMotorTorque", w_RevoluteJoint_setMaxMotorTorque },
	{ "setMotorSpeed", w_RevoluteJoint_setMotorSpeed },
	{ "getMotorSpeed", w_RevoluteJoint_getMotorSpeed },
	{ "getMotorTorque", w_RevoluteJoint_getMotorTorque },
	{ "getMaxMotorTorque", w_RevoluteJoint_getMaxMotorTorque },
	{ "setLimitsEnabled", w_RevoluteJoint_setLimitsEnabled },
	{ "hasLimitsEnabled", w_RevoluteJoint_hasLimitsEnabled },
	{ "setUpperLimit", w_RevoluteJoint_setUpperLimit },
	{ "setLowerLimit", w_RevoluteJoint_setLowerLimit },
	{ "setLimits", w_RevoluteJoint_setLimits },
	{ "getLowerLimit", w_RevoluteJoint_getLowerLimit },
	{ "getUpperLimit", w_RevoluteJoint_getUpperLimit },
	{ "getLimits", w_RevoluteJoint_getLimits },
	{ "getReferenceAngle", w_RevoluteJoint_getReferenceAngle },
	{ nullptr, nullptr }
};

int luaopen_revolutejoint(lua_State *L)
{
	// The Type constant here has to be the one that the wrappers above pass to checkkind, and the
	// one luax_pushjoint selects for revolute joints.
	return luax_register_type(L, TYPE_REVOLUTE_JOINT, "RevoluteJoint", w_Joint_functions, w_RevoluteJoint_functions, nullptr);
}

// The sliding counterpart of the revolute joint's getJointAngle: this kind moves along an axis, so
// its position is a distance.
int w_PrismaticJoint_getJointTranslation(lua_State *L)
{
	return getf<PrismaticJoint>(L, TYPE_PRISMATIC_JOINT, &PrismaticJoint::getJointTranslation);
}

int w_PrismaticJoint_getJointSpeed(lua_State *L)
{
	return getf<PrismaticJoint>(L, TYPE_PRISMATIC_JOINT, &PrismaticJoint::getJointSpeed);
}

int w_PrismaticJoint_setMotorEnabled(lua_State *L)
{
	return setb<PrismaticJoint>(L, TYPE_PRISMATIC_JOINT, &PrismaticJoint::setMotorEnabled);
}

int w_PrismaticJoint_isMotorEnabled(lua_State *L)
{
	return getb<PrismaticJoint>(L, TYPE_PRISMATIC_JOINT, &PrismaticJoint::isMotorEnabled);
}

// Limits a force, where the revolute and wheel joints limit a torque, so motor code written for
// those needs other method names here.
int w_PrismaticJoint_setMaxMotorForce(lua_State *L)
{
	return setf<PrismaticJoint>(L, TYPE_PRISMATIC_JOINT, &PrismaticJoint::setMaxMotorForce);
}

int w_PrismaticJoint_setMotorSpeed(lua_State *L)
{
	return setf<PrismaticJoint>(L, TYPE_PRISMATIC_JOINT, &PrismaticJoint::setMotorSpeed);
}

int w_PrismaticJoint_getMotorSpeed(lua_State *L)
{
	return getf<PrismaticJoint>(L, TYPE_PRISMATIC_JOINT, &PrismaticJoint::getMotorSpeed);
}

// Takes the inverse time step like the revolute getMotorTorque; leaving it out is an argument
// error, not a default.
int w_PrismaticJoint_getMotorForce(lua_State *L)
{
	return getdt<PrismaticJoint>(L, TYPE_PRISMATIC_JOINT, &PrismaticJoint::getMotorForce);
}

int w_PrismaticJoint_getMaxMotorForce(lua_State *L)
{
	return getf<PrismaticJoint>(L, TYPE_PRISMATIC_JOINT, &PrismaticJoint::getMaxMotorForce);
}

int w_PrismaticJoint_setLimitsEnabled(lua_State *L)
{
	return setb<PrismaticJoint>(L, TYPE_PRISMATIC_JOINT, &PrismaticJoint::setLimitsEnabled);
}

int w_PrismaticJoint_hasLimitsEnabled(lua_State *L)
{
	return getb<PrismaticJoint>(L, TYPE_PRISMATIC_JOINT, &PrismaticJoint::hasLimitsEnabled);
}

// Works on the upper end alone, and a value the joint refuses leaves the existing range as it was.
int w_PrismaticJoint_setUpperLimit(lua_State *L)
{
	return setf<PrismaticJoint>(L, TYPE_PRISMATIC_JOINT, &PrismaticJoint::setUpperLimit);
}

int w_PrismaticJoint_setLowerLimit(lua_State *L)
{
	return setf<PrismaticJoint>(L, TYPE_PRISMATIC_JOINT, &PrismaticJoint::setLowerLimit);
}

// The two ends travel together through set2, so neither is applied if one of the arguments is not
// a number.
int w_PrismaticJoint_setLimits(lua_State *L)
{
	return set2<PrismaticJoint>(L, TYPE_PRISMATIC_JOINT, &PrismaticJoint::setLimits);
}

int w_PrismaticJoint_getLowerLimit(lua_State *L)
{
	return getf<PrismaticJoint>(L, TYPE_PRISMATIC_JOINT, &PrismaticJoint::getLowerLimit);
}

int w_PrismaticJoint_getUpperLimit(lua_State *L)
{
	return getf<PrismaticJoint>(L, TYPE_PRISMATIC_JOINT, &PrismaticJoint::getUpperLimit);
}

// Shares the limits template with the revolute joint, so both kinds return their range in the same
// order.
int w_PrismaticJoint_getLimits(lua_State *L)
{
	return limits<PrismaticJoint>(L, TYPE_PRISMATIC_JOINT);
}

// Returns the axis as two separate numbers, x and y, instead of a table, so a script receives it
// with two variables.
int w_PrismaticJoint_getAxis(lua_State *L)
{
	return get2<PrismaticJoint>(L, TYPE_PRISMATIC_JOINT, &PrismaticJoint::getAxis);
}

int w_PrismaticJoint_getReferenceAngle(lua_State *L)
{
	return getf<PrismaticJoint>(L, TYPE_PRISMATIC_JOINT, &PrismaticJoint::getReferenceAngle);
}

// Has no setter for the axis or the reference angle; scripts can read these two but not change
// them through this type.
static const luaL_Reg w_PrismaticJoint_functions[] =
{
	{ "getJointTranslation", w_PrismaticJoint_getJointTranslation },
	{ "getJointSpeed", w_PrismaticJoint_getJointSpeed },
	{ "setMotorEnabled", w_PrismaticJoint_setMotorEnabled },
	{ "isMotorEnabled", w_PrismaticJoint_isMotorEnabled },
	{ "setMaxMotorForce", w_PrismaticJoint_setMaxMotorForce },
	{ "setMotorSpeed", w_PrismaticJoint_setMotorSpeed },
	{ "getMotorSpeed", w_PrismaticJoint_getMotorSpeed },
	{ "getMotorForce", w_PrismaticJoint_getMotorForce },
	{ "getMaxMotorForce", w_PrismaticJoint_getMaxMotorForce },
	{ "setLimitsEnabled", w_PrismaticJoint_setLimitsEnabled },
	{ "hasLimitsEnabled", w_PrismaticJoint_hasLimitsEnabled },
	{ "setUpperLimit", w_PrismaticJoint_setUpperLimit },
	{ "setLowerLimit", w_PrismaticJoint_setLowerLimit },
	{ "setLimits", w_PrismaticJoint_setLimits },
	{ "getLowerLimit", w_PrismaticJoint_getLowerLimit },
	{ "getUpperLimit", w_PrismaticJoint_getUpperLimit },
	{ "getLimits", w_PrismaticJoint_getLimits },
	{ "getAxis", w_PrismaticJoint_getAxis },
	{ "getReferenceAngle", w_PrismaticJoint_getReferenceAngle },
	{ nullptr, nullptr }
};

int luaopen_prismaticjoint(lua_State *L)
{
	return luax_register_type(L, TYPE_PRISMATIC_JOINT, "PrismaticJoint", w_Joint_functions, w_PrismaticJoint_functions, nullptr);
}

// As with distance joints, 0 means no spring in Box2D, which here makes the weld rigid.
int w_WeldJoint_setFrequency(lua_State *L)
{
	return setf<WeldJoint>(L, TYPE_WELD_JOINT, &WeldJoint::setFrequency);
}

int w_WeldJoint_getFrequency(lua_State *L)
{
	return getf<WeldJoint>(L, TYPE_WELD_JOINT, &WeldJoint::getFrequency);
}

// Shapes how the spring set by setFrequency settles, so it has no visible effect while that
// frequency is 0.
int w_WeldJoint_setDampingRatio(lua_State *L)
{
	return setf<WeldJoint>(L, TYPE_WELD_JOINT, &WeldJoint::setDampingRatio);
}

int w_WeldJoint_getDampingRatio(lua_State *L)
{
	return getf<WeldJoint>(L, TYPE_WELD_JOINT, &WeldJoint::getDampingRatio);
}

// Read-only from Lua, as no matching setter is registered for weld joints.
int w_WeldJoint_getReferenceAngle(lua_State *L)
{
	return getf<WeldJoint>(L, TYPE_WELD_JOINT, &WeldJoint::getReferenceAngle);
}

static const luaL_Reg w_WeldJoint_functions[] =
{
	{ "setFrequency", w_WeldJoint_setFrequency },
	{ "getFrequency", w_WeldJoint_getFrequency },
	{ "setDampingRatio", w_WeldJoint_setDampingRatio },
	{ "getDampingRatio", w_WeldJoint_getDampingRatio },
	{ "getReferenceAngle", w_WeldJoint_getReferenceAngle },
	{ nullptr, nullptr }
};

int luaopen_weldjoint(lua_State *L)
{
	return luax_register_type(L, TYPE_WELD_JOINT, "WeldJoint", w_Joint_functions, w_WeldJoint_functions, nullptr);
}

// Caps the force that resists sliding; the torque that resists turning has its own cap in
// setMaxTorque, and setting one leaves the other alone.
int w_FrictionJoint_setMaxForce(lua_State *L)
{
	return setf<FrictionJoint>(L, TYPE_FRICTION_JOINT, &FrictionJoint::setMaxForce);
}

int w_FrictionJoint_getMaxForce(lua_State *L)
{
	return getf<FrictionJoint>(L, TYPE_FRICTION_JOINT, &FrictionJoint::getMaxForce);
}

int w_FrictionJoint_setMaxTorque(lua_State *L)
{
	return setf<FrictionJoint>(L, TYPE_FRICTION_JOINT, &FrictionJoint::setMaxTorque);
}

int w_FrictionJoint_getMaxTorque(lua_State *L)
{
	return getf<FrictionJoint>(L, TYPE_FRICTION_JOINT, &FrictionJoint::getMaxTorque);
}

// Both caps are settings, so their getters use getf and need no time step, unlike the motor force
// and torque getters of other kinds.
static const luaL_Reg w_FrictionJoint_functions[] =
{
	{ "setMaxForce", w_FrictionJoint_setMaxForce },
	{ "getMaxForce", w_FrictionJoint_getMaxForce },
	{ "setMaxTorque", w_FrictionJoint_setMaxTorque },
	{ "getMaxTorque", w_FrictionJoint_getMaxTorque },
	{ nullptr, nullptr }
};

int luaopen_frictionjoint(lua_State *L)
{
	return luax_register_type(L, TYPE_FRICTION_JOINT, "FrictionJoint", w_Joint_functions, w_FrictionJoint_functions, nullptr);
}

// A wheel joint has both a sliding and a turning freedom. This reads the movement along the
// suspension axis, while the motor methods below concern the rotation.
int w_WheelJoint_getJointTranslation(lua_State *L)
{
	return getf<WheelJoint>(L, TYPE_WHEEL_JOINT, &WheelJoint::getJointTranslation);
}

int w_WheelJoint_getJointSpeed(lua_State *L)
{
	return getf<WheelJoint>(L, TYPE_WHEEL_JOINT, &WheelJoint::getJointSpeed);
}

int w_WheelJoint_setMotorEnabled(lua_State *L)
{
	return setb<WheelJoint>(L, TYPE_WHEEL_JOINT, &WheelJoint::setMotorEnabled);
}

int w_WheelJoint_isMotorEnabled(lua_State *L)
{
	return getb<WheelJoint>(L, TYPE_WHEEL_JOINT, &WheelJoint::isMotorEnabled);
}

int w_WheelJoint_setMotorSpeed(lua_State *L)
{
	return setf<WheelJoint>(L, TYPE_WHEEL_JOINT, &WheelJoint::setMotorSpeed);
}

int w_WheelJoint_getMotorSpeed(lua_State *L)
{
	return getf<WheelJoint>(L, TYPE_WHEEL_JOINT, &WheelJoint::getMotorSpeed);
}

// A torque rather than a force, since the motor turns the wheel instead of pushing it along the
// axis.
int w_WheelJoint_setMaxMotorTorque(lua_State *L)
{
	return setf<WheelJoint>(L, TYPE_WHEEL_JOINT, &WheelJoint::setMaxMotorTorque);
}

int w_WheelJoint_getMaxMotorTorque(lua_State *L)
{
	return getf<WheelJoint>(L, TYPE_WHEEL_JOINT, &WheelJoint::getMaxMotorTorque);
}

// The one wheel method that needs a number in order to read something: the inverse time step,
// handled by getdt.
int w_WheelJoint_getMotorTorque(lua_State *L)
{
	return getdt<WheelJoint>(L, TYPE_WHEEL_JOINT, &WheelJoint::getMotorTorque);
}

// The suspension spring is addressed under Spring names here, where the distance, weld and mouse
// joints say plain setFrequency. A Box2D frequency of 0 disables the spring.
int w_WheelJoint_setSpringFrequency(lua_State *L)
{
	return setf<WheelJoint>(L, TYPE_WHEEL_JOINT, &WheelJoint::setSpringFrequency);
}

int w_WheelJoint_getSpringFrequency(lua_State *L)
{
	return getf<WheelJoint>(L, TYPE_WHEEL_JOINT, &WheelJoint::getSpringFrequency);
}

int w_WheelJoint_setSpringDampingRatio(lua_State *L)
{
	return setf<WheelJoint>(L, TYPE_WHEEL_JOINT, &WheelJoint::setSpringDampingRatio);
}

int w_WheelJoint_getSpringDampingRatio(lua_State *L)
{
	return getf<WheelJoint>(L, TYPE_WHEEL_JOINT, &WheelJoint::getSpringDampingRatio);
}

// Pushes x and then y through get2, the same form as the prismatic joint's axis.
int w_WheelJoint_getAxis(lua_State *L)
{
	return get2<WheelJoint>(L, TYPE_WHEEL_JOINT, &WheelJoint::getAxis);
}

// Contains no limit methods, so code shared between prismatic and wheel joints cannot call
// getLimits on both.
static const luaL_Reg w_WheelJoint_functions[] =
{
	{ "getJointTranslation", w_WheelJoint_getJointTranslation },
	{ "getJointSpeed", w_WheelJoint_getJointSpeed },
	{ "setMotorEnabled", w_WheelJoint_setMotorEnabled },
	{ "isMotorEnabled", w_WheelJoint_isMotorEnabled },
	{ "setMotorSpeed", w_WheelJoint_setMotorSpeed },
	{ "getMotorSpeed", w_WheelJoint_getMotorSpeed },
	{ "setMaxMotorTorque", w_WheelJoint_setMaxMotorTorque },
	{ "getMaxMotorTorque", w_WheelJoint_getMaxMotorTorque },
	{ "getMotorTorque", w_WheelJoint_getMotorTorque },
	{ "setSpringFrequency", w_WheelJoint_setSpringFrequency },
	{ "getSpringFrequency", w_WheelJoint_getSpringFrequency },
	{ "setSpringDampingRatio", w_WheelJoint_setSpringDampingRatio },
	{ "getSpringDampingRatio", w_WheelJoint_getSpringDampingRatio },
	{ "getAxis", w_WheelJoint_getAxis },
	{ nullptr, nullptr }
};

int luaopen_wheeljoint(lua_State *L)
{
	return luax_register_type(L, TYPE_WHEEL_JOINT, "WheelJoint", w_Joint_functions, w_WheelJoint_functions, nullptr);
}

// The single method specific to this kind. It only reads, so a script cannot alter the maximum
// length of an existing rope joint through this type.
int w_RopeJoint_getMaxLength(lua_State *L)
{
	return getf<RopeJoint>(L, TYPE_ROPE_JOINT, &RopeJoint::getMaxLength);
}

static const luaL_Reg w_RopeJoint_functions[] =
{
	{ "getMaxLength", w_RopeJoint_getMaxLength },
	{ nullptr, nullptr }
};

int luaopen_ropejoint(lua_State *L)
{
	return luax_register_type(L, TYPE_ROPE_JOINT, "RopeJoint", w_Joint_functions, w_RopeJoint_functions, nullptr);
}

// Meant to be called repeatedly as the target moves: both coordinates are replaced in one call, so
// the joint never pulls towards a mix of new x and old y.
int w_MouseJoint_setTarget(lua_State *L)
{
	return set2<MouseJoint>(L, TYPE_MOUSE_JOINT, &MouseJoint::setTarget);
}

// Returns the stored target point, which can differ from where the body is while the joint is
// still pulling it.
int w_MouseJoint_getTarget(lua_State *L)
{
	return get2<MouseJoint>(L, TYPE_MOUSE_JOINT, &MouseJoint::getTarget);
}

// Bounds how hard the joint may pull. A value that is too small for a heavy body lets it lag
// behind the target.
int w_MouseJoint_setMaxForce(lua_State *L)
{
	return setf<MouseJoint>(L, TYPE_MOUSE_JOINT, &MouseJoint::setMaxForce);
}

int w_MouseJoint_getMaxForce(lua_State *L)
{
	return getf<MouseJoint>(L, TYPE_MOUSE_JOINT, &MouseJoint::getMaxForce);
}

// Passes through setf, so a frequency that MouseJoint refuses surfaces as a Lua error and the
// earlier one stays in use.
int w_MouseJoint_setFrequency(lua_State *L)
{
	return setf<MouseJoint>(L, TYPE_MOUSE_JOINT, &MouseJoint::setFrequency);
}

int w_MouseJoint_getFrequency(lua_State *L)
{
	return getf<MouseJoint>(L, TYPE_MOUSE_JOINT, &MouseJoint::getFrequency);
}

int w_MouseJoint_setDampingRatio(lua_State *L)
{
	return setf<MouseJoint>(L, TYPE_MOUSE_JOINT, &MouseJoint::setDampingRatio);
}

int w_MouseJoint_getDampingRatio(lua_State *L)
{
	return getf<MouseJoint>(L, TYPE_MOUSE_JOINT, &MouseJoint::getDampingRatio);
}

static const luaL_Reg w_MouseJoint_functions[] =
{
	{ "setTarget", w_MouseJoint_setTarget },
	{ "getTarget", w_MouseJoint_getTarget },
	{ "setMaxForce", w_MouseJoint_setMaxForce },
	{ "getMaxForce", w_MouseJoint_getMaxForce },
	{ "setFrequency", w_MouseJoint_setFrequency },
	{ "getFrequency", w_MouseJoint_getFrequency },
	{ "setDampingRatio", w_MouseJoint_setDampingRatio },
	{ "getDampingRatio", w_MouseJoint_getDampingRatio },
	{ nullptr, nullptr }
};

int luaopen_mousejoint(lua_State *L)
{
	return luax_register_type(L, TYPE_MOUSE_JOINT, "MouseJoint", w_Joint_functions, w_MouseJoint_functions, nullptr);
}

// The only user of get4. It returns four numbers in the order that PulleyJoint::getGroundAnchors
// fills its parameters.
int w_PulleyJoint_getGroundAnchors(lua_State *L)
{
	return get4<PulleyJoint>(L, TYPE_PULLEY_JOINT, &PulleyJoint::getGroundAnchors);
}

int w_PulleyJoint_getLengthA(lua_State *L)
{
	return getf<PulleyJoint>(L, TYPE_PULLEY_JOINT, &PulleyJoint::getLengthA);
}

int w_PulleyJoint_getLengthB(lua_State *L)
{
	return getf<PulleyJoint>(L, TYPE_PULLEY_JOINT, &PulleyJoint::getLengthB);
}

// Box2D's pulley keeps lengthA + ratio * lengthB constant. With a ratio of 2, shortening side B by
// 1 lets side A grow by 2.
int w_PulleyJoint_getRatio(lua_State *L)
{
	return getf<PulleyJoint>(L, TYPE_PULLEY_JOINT, &PulleyJoint::getRatio);
}

// Contains getters alone, so the anchors and the ratio cannot be changed from Lua through this
// type.
static const luaL_Reg w_PulleyJoint_functions[] =
{
	{ "getGroundAnchors", w_PulleyJoint_getGroundAnchors },
	{ "getLengthA", w_PulleyJoint_getLengthA },
	{ "getLengthB", w_PulleyJoint_getLengthB },
	{ "getRatio", w_PulleyJoint_getRatio },
	{ nullptr, nullptr }
};

int luaopen_pulleyjoint(lua_State *L)
{
	return luax_register_type(L, TYPE_PULLEY_JOINT, "PulleyJoint", w_Joint_functions, w_PulleyJoint_functions, nullptr);
}

// Unlike the pulley's ratio, this one can be changed on a live joint; a value the joint refuses is
// raised as a Lua error.
int w_GearJoint_setRatio(lua_State *L)
{
	return setf<GearJoint>(L, TYPE_GEAR_JOINT, &GearJoint::setRatio);
}

int w_GearJoint_getRatio(lua_State *L)
{
	return getf<GearJoint>(L, TYPE_GEAR_JOINT, &GearJoint::getRatio);
}

// Returns the two joints that the gear connects. Each is pushed under its own kind, so a script
// can call revolute or prismatic methods on the results directly.
int w_GearJoint_getJoints(lua_State *L)
{
	GearJoint *j = checkkind<GearJoint>(L, TYPE_GEAR_JOINT);
	Joint *a = nullptr, *b = nullptr;
	// Both lookups finish before the first push, so an exception from the second does not leave
	// one joint on the stack.
	luax_catchexcept(L, [&]() {
		a = j->getJointA();
		b = j->getJointB();
	});
	// luax_pushjoint turns a null pointer into nil, which keeps the result at two values even if
	// one joint is absent.
	luax_pushjoint(L, a);
	luax_pushjoint(L, b);
	return 2;
}

static const luaL_Reg w_GearJoint_functions[] =
{
	{ "setRatio", w_GearJoint_setRatio },
	{ "getRatio", w_GearJoint_getRatio },
	{ "getJoints", w_GearJoint_getJoints },
	{ nullptr, nullptr }
};

int luaopen_gearjoint(lua_State *L)
{
	return luax_register_type(L, TYPE_GEAR_JOINT, "GearJoint", w_Joint_functions, w_GearJoint_functions, nullptr);
}

// Takes x and y as two numbers and applies them in a single call, so the joint does not see a
// half-updated offset.
int w_MotorJoint_setLinearOffset(lua_State *L)
{
	return set2<MotorJoint>(L, TYPE_MOTOR_JOINT, &MotorJoint::setLinearOffset);
}

int w_MotorJoint_getLinearOffset(lua_State *L)
{
	return get2<MotorJoint>(L, TYPE_MOTOR_JOINT, &MotorJoint::getLinearOffset);
}

// Separate from the linear offset: changing the wanted angle leaves the wanted position as it is.
int w_MotorJoint_setAngularOffset(lua_State *L)
{
	return setf<MotorJoint>(L, TYPE_MOTOR_JOINT, &MotorJoint::setAngularOffset);
}

int w_MotorJoint_getAngularOffset(lua_State *L)
{
	return getf<MotorJoint>(L, TYPE_MOTOR_JOINT, &MotorJoint::getAngularOffset);
}

// Caps the force used to reach the linear offset, just as setMaxTorque caps the effort spent on
// the angular one.
int w_MotorJoint_setMaxForce(lua_State *L)
{
	return setf<MotorJoint>(L, TYPE_MOTOR_JOINT, &MotorJoint::setMaxForce);
}

int w_MotorJoint_getMaxForce(lua_State *L)
{
	return getf<MotorJoint>(L, TYPE_MOTOR_JOINT, &MotorJoint::getMaxForce);
}

int w_MotorJoint_setMaxTorque(lua_State *L)
{
	return setf<MotorJoint>(L, TYPE_MOTOR_JOINT, &MotorJoint::setMaxTorque);
}

int w_MotorJoint_getMaxTorque(lua_State *L)
{
	return getf<MotorJoint>(L, TYPE_MOTOR_JOINT, &MotorJoint::getMaxTorque);
}

// Box2D expects a factor from 0 to 1, the share of the position error to correct. Because setf is
// used, a value the joint refuses is reported and the old factor remains.
int w_MotorJoint_setCorrectionFactor(lua_State *L)
{
	return setf<MotorJoint>(L, TYPE_MOTOR_JOINT, &MotorJoint::setCorrectionFactor);
}

int w_MotorJoint_getCorrectionFactor(lua_State *L)
{
	return getf<MotorJoint>(L, TYPE_MOTOR_JOINT, &MotorJoint::getCorrectionFactor);
}

static const luaL_Reg w_MotorJoint_functions[] =
{
	{ "setLinearOffset", w_MotorJoint_setLinearOffset },
	{ "getLinearOffset", w_MotorJoint_getLinearOffset },
	{ "setAngularOffset", w_MotorJoint_setAngularOffset },
	{ "getAngularOffset", w_MotorJoint_getAngularOffset },
	{ "setMaxForce", w_MotorJoint_setMaxForce },
	{ "getMaxForce", w_MotorJoint_getMaxForce },
	{ "setMaxTorque", w_MotorJoint_setMaxTorque },
	{ "getMaxTorque", w_MotorJoint_getMaxTorque },
	{ "setCorrectionFactor", w_MotorJoint_setCorrectionFactor },
	{ "getCorrectionFactor", w_MotorJoint_getCorrectionFactor },
	{ nullptr, nullptr }
};

// Like the other luaopen functions here, returns whatever luax_register_type reports as its result
// count, so it must stay the last call.
int luaopen_motorjoint(lua_State *L)
{
	return luax_register_type(L, TYPE_MOTOR_JOINT, "MotorJoint", w_Joint_functions, w_MotorJoint_functions, nullptr);
}

} // box2d
} // physics
} // dido
