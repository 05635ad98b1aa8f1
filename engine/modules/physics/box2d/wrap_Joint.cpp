/*
 * Holds the Lua methods common to joints of different kinds, and the function that hands a joint
 * to Lua under its specific type. The methods ask for the base TYPE_JOINT, so one set of functions
 * serves the kinds that include w_Joint_functions in their registration. luax_pushjoint goes the
 * other way and picks the specific type from the joint's own getType. User data is kept on the
 * joint as a Reference, and destruction is routed through luax_worldcall with the joint's world.
 */
#include "wrap_Joint.h"
#include "common/Reference.h"

namespace dido
{
namespace physics
{
namespace box2d
{

Joint *luax_checkjoint(lua_State *L, int idx)
{
	return luax_checkvalid<Joint>(L, idx, TYPE_JOINT, "Attempt to use destroyed joint.");
}

void luax_pushjoint(lua_State *L, Joint *joint)
{
	if (joint == nullptr)
	{
		lua_pushnil(L);
		return;
	}
	// Indexed by physics::Joint::Type, so the entries must stay in the order of that enum. A new
	// kind needs its entry here as well: it would raise JOINT_MAX_ENUM, pass the range check below
	// and read past the end of the array.
	static const Type types[] = {
		TYPE_INVALID, TYPE_DISTANCE_JOINT, TYPE_REVOLUTE_JOINT, TYPE_PRISMATIC_JOINT, TYPE_MOUSE_JOINT,
		TYPE_PULLEY_JOINT, TYPE_GEAR_JOINT, TYPE_FRICTION_JOINT, TYPE_WELD_JOINT, TYPE_WHEEL_JOINT,
		TYPE_ROPE_JOINT, TYPE_MOTOR_JOINT,
	};
	physics::Joint::Type kind = joint->getType();
	// Must precede the array access, as it keeps kind within the table.
	if (kind <= physics::Joint::JOINT_INVALID || kind >= physics::Joint::JOINT_MAX_ENUM)
	{
		lua_pushnil(L);
		return;
	}
	luax_pushtype(L, types[kind], joint);
}

int w_Joint_getType(lua_State *L)
{
	Joint *j = luax_checkjoint(L, 1);
	const char *name = "";
	physics::Joint::getConstant(j->getType(), name);
	lua_pushstring(L, name);
	return 1;
}

int w_Joint_getBodies(lua_State *L)
{
	Joint *j = luax_checkjoint(L, 1);
	Body *a = nullptr, *b = nullptr;
	luax_catchexcept(L, [&]() {
		// Both bodies are fetched under the guard before anything is pushed.
		a = j->getBodyA();
		b = j->getBodyB();
	});
	luax_pushtype(L, TYPE_BODY, a);
	luax_pushtype(L, TYPE_BODY, b);
	return 2;
}

int w_Joint_getAnchors(lua_State *L)
{
	Joint *j = luax_checkjoint(L, 1);
	b2Vec2 a, b;
	j->getAnchors(a, b);
	lua_pushnumber(L, a.x);
	lua_pushnumber(L, a.y);
	lua_pushnumber(L, b.x);
	lua_pushnumber(L, b.y);
	return 4;
}

int w_Joint_getReactionForce(lua_State *L)
{
	Joint *j = luax_checkjoint(L, 1);
	b2Vec2 f = j->getReactionForce(luax_checkfloat(L, 2));
	lua_pushnumber(L, f.x);
	lua_pushnumber(L, f.y);
	return 2;
}

int w_Joint_getReactionTorque(lua_State *L)
{
	Joint *j = luax_checkjoint(L, 1);
	lua_pushnumber(L, j->getReactionTorque(luax_checkfloat(L, 2)));
	return 1;
}

int w_Joint_getCollideConnected(lua_State *L)
{
	luax_pushboolean(L, luax_checkjoint(L, 1)->getCollideConnected());
	return 1;
}

int w_Joint_setUserData(lua_State *L)
{
	Joint *j = luax_checkjoint(L, 1);
	// Leaves the user's value alone on the stack, which is what the count check and Reference
	// expect.
	lua_remove(L, 1);
	luax_assert_argc(L, 1, 1);
	j->setUserData(new Reference(L));
	return 0;
}

int w_Joint_getUserData(lua_State *L)
{
	Joint *j = luax_checkjoint(L, 1);
	Reference *ref = j->getUserData();
	if (ref != nullptr)
		ref->push(L);
	else
		lua_pushnil(L);
	return 1;
}

int w_Joint_destroy(lua_State *L)
{
	Joint *j = luax_checkjoint(L, 1);
	return luax_worldcall(L, j->getWorld(), [&]() { j->destroyJoint(); });
}

int w_Joint_isDestroyed(lua_State *L)
{
	// Uses the plain type check so that a destroyed joint gets an answer instead of an error.
	Joint *j = luax_checktype<Joint>(L, 1, TYPE_JOINT);
	luax_pushboolean(L, !j->isValid());
	return 1;
}

// Not static because the specific joint types register it too. A const array is local to its
// source file by default in C++; the extern declaration in wrap_Joint.h is what makes this one
// visible elsewhere.
const luaL_Reg w_Joint_functions[] =
{
	{ "getType", w_Joint_getType },
	{ "getBodies", w_Joint_getBodies },
	{ "getAnchors", w_Joint_getAnchors },
	{ "getReactionForce", w_Joint_getReactionForce },
	{ "getReactionTorque", w_Joint_getReactionTorque },
	{ "getCollideConnected", w_Joint_getCollideConnected },
	{ "setUserData", w_Joint_setUserData },
	{ "getUserData", w_Joint_getUserData },
	{ "destroy", w_Joint_destroy },
	{ "isDestroyed", w_Joint_isDestroyed },
	{ nullptr, nullptr }
};

int luaopen_joint(lua_State *L)
{
	return luax_register_type(L, TYPE_JOINT, "Joint", w_Joint_functions, nullptr);
}

} // box2d
} // physics
} // dido
