/*
 * Exposes a world to Lua: stepping, callbacks, settings, object lists, spatial queries and
 * destruction. The operations that can run script callbacks go through luax_worldcall, which keeps
 * a callback's error until Box2D has been left and raises it then. Other calls that may throw use
 * luax_catchexcept. Apart from isDestroyed, the methods start with luax_checkworld and so raise an
 * error on a destroyed world.
 */
#include "wrap_Physics.h"
#include "wrap_Joint.h"

namespace dido
{
namespace physics
{
namespace box2d
{

World *luax_checkworld(lua_State *L, int idx)
{
	return luax_checkvalid<World>(L, idx, TYPE_WORLD, "Attempt to use destroyed world.");
}

int w_World_update(lua_State *L)
{
	World *w = luax_checkworld(L, 1);
	float dt = luax_checkfloat(L, 2);
	// Stepping runs the contact callbacks. A Lua error jumping out of the middle of a step would
	// leave Box2D in an unfinished state, so it is held back until update has returned.
	return luax_worldcall(L, w, [&]() { w->update(dt); });
}

int w_World_setCallbacks(lua_State *L)
{
	World *w = luax_checkworld(L, 1);
	// All four are checked before any is set, so a wrong type leaves the old callbacks in place.
	// Nil or absent is accepted for each.
	for (int i = 2; i <= 5; i++)
	{
		if (!lua_isnoneornil(L, i))
			luaL_checktype(L, i, LUA_TFUNCTION);
	}
	// Moves the callbacks down from 2..5 to 1..4, where setCallbacks finds them with nothing else
	// below.
	lua_remove(L, 1);
	w->setCallbacks(L);
	return 0;
}

int w_World_getCallbacks(lua_State *L)
{
	World *w = luax_checkworld(L, 1);
	lua_remove(L, 1);
	// The count that getCallbacks returns goes straight to Lua as the number of results.
	return w->getCallbacks(L);
}

int w_World_setContactFilter(lua_State *L)
{
	World *w = luax_checkworld(L, 1);
	if (!lua_isnoneornil(L, 2))
		luaL_checktype(L, 2, LUA_TFUNCTION);
	// Leaves the filter, if one was given, as the first value on the stack.
	lua_remove(L, 1);
	w->setContactFilter(L);
	return 0;
}

int w_World_getContactFilter(lua_State *L)
{
	World *w = luax_checkworld(L, 1);
	lua_remove(L, 1);
	return w->getContactFilter(L);
}

int w_World_setGravity(lua_State *L)
{
	World *w = luax_checkworld(L, 1);
	float x = luax_checkfloat(L, 2);
	float y = luax_checkfloat(L, 3);
	luax_catchexcept(L, [&]() { w->setGravity(x, y); });
	return 0;
}

int w_World_getGravity(lua_State *L)
{
	World *w = luax_checkworld(L, 1);
	b2Vec2 g = w->getGravity();
	lua_pushnumber(L, g.x);
	lua_pushnumber(L, g.y);
	return 2;
}

int w_World_translateOrigin(lua_State *L)
{
	World *w = luax_checkworld(L, 1);
	float x = luax_checkfloat(L, 2);
	float y = luax_checkfloat(L, 3);
	luax_catchexcept(L, [&]() { w->translateOrigin(x, y); });
	return 0;
}

int w_World_setSleepingAllowed(lua_State *L)
{
	World *w = luax_checkworld(L, 1);
	w->setSleepingAllowed(luax_toboolean(L, 2));
	return 0;
}

int w_World_isSleepingAllowed(lua_State *L)
{
	World *w = luax_checkworld(L, 1);
	luax_pushboolean(L, w->isSleepingAllowed());
	return 1;
}

int w_World_isLocked(lua_State *L)
{
	World *w = luax_checkworld(L, 1);
	luax_pushboolean(L, w->isLocked());
	return 1;
}

int w_World_getBodyCount(lua_State *L)
{
	World *w = luax_checkworld(L, 1);
	lua_pushinteger(L, w->getBodyCount());
	return 1;
}

int w_World_getJointCount(lua_State *L)
{
	World *w = luax_checkworld(L, 1);
	lua_pushinteger(L, w->getJointCount());
	return 1;
}

int w_World_getContactCount(lua_State *L)
{
	World *w = luax_checkworld(L, 1);
	lua_pushinteger(L, w->getContactCount());
	return 1;
}

int w_World_getBodyList(lua_State *L)
{
	World *w = luax_checkworld(L, 1);
	std::vector<Body *> bodies;
	// Copying the list allocates and can throw, so it happens inside the wrapper, before the Lua
	// table exists.
	luax_catchexcept(L, [&]() { bodies = w->getBodies(); });
	lua_createtable(L, (int) bodies.size(), 0);
	for (size_t i = 0; i < bodies.size(); i++)
	{
		// These bodies already exist, so luax_pushtype is used and not luax_pushnew, which is for
		// newly made objects.
		luax_pushtype(L, TYPE_BODY, bodies[i]);
		// The table is at -2 beneath the pushed body; i + 1 turns the vector's index into Lua's,
		// which starts at 1.
		lua_rawseti(L, -2, (int) i + 1);
	}
	return 1;
}

// Each joint as its kind, as everywhere else.
int w_World_getJointList(lua_State *L)
{
	World *w = luax_checkworld(L, 1);
	std::vector<Joint *> joints;
	luax_catchexcept(L, [&]() { joints = w->getJoints(); });
	lua_createtable(L, (int) joints.size(), 0);
	for (size_t i = 0; i < joints.size(); i++)
	{
		luax_pushjoint(L, joints[i]);
		lua_rawseti(L, -2, (int) i + 1);
	}
	return 1;
}

int w_World_getContactList(lua_State *L)
{
	World *w = luax_checkworld(L, 1);
	std::vector<b2Contact *> contacts = w->getContacts();
	lua_createtable(L, (int) contacts.size(), 0);
	for (size_t i = 0; i < contacts.size(); i++)
	{
		Contact *c = nullptr;
		// Getting the wrapper for a Box2D contact may throw, so each one is fetched in its own
		// protected call. The table stays on the stack meanwhile.
		luax_catchexcept(L, [&]() { c = Contact::get(contacts[i]); });
		luax_pushnew(L, TYPE_CONTACT, c);
		lua_rawseti(L, -2, (int) i + 1);
	}
	return 1;
}

int w_World_queryBoundingBox(lua_State *L)
{
	World *w = luax_checkworld(L, 1);
	b2AABB box;
	// The corners are passed on as given: arguments 2 and 3 are the lower bound, 4 and 5 the
	// upper. Nothing here sorts them.
	box.lowerBound = b2Vec2(luax_checkfloat(L, 2), luax_checkfloat(L, 3));
	box.upperBound = b2Vec2(luax_checkfloat(L, 4), luax_checkfloat(L, 5));
	luaL_checktype(L, 6, LUA_TFUNCTION);
	// The callback is passed as stack index 6, not as a value, so it has to stay at that position
	// while the query runs.
	return luax_worldcall(L, w, [&]() { w->queryBoundingBox(L, box, 6); });
}

int w_World_rayCast(lua_State *L)
{
	World *w = luax_checkworld(L, 1);
	b2Vec2 p1(luax_checkfloat(L, 2), luax_checkfloat(L, 3));
	b2Vec2 p2(luax_checkfloat(L, 4), luax_checkfloat(L, 5));
	luaL_checktype(L, 6, LUA_TFUNCTION);
	// Same arrangement as the box query: the callback is found at index 6, and an error from it
	// surfaces after the cast.
	return luax_worldcall(L, w, [&]() { w->rayCast(L, p1, p2, 6); });
}

int w_World_destroy(lua_State *L)
{
	World *w = luax_checkworld(L, 1);
	// Tearing a world down may call scripts back as well, so it gets the same error handling as a
	// step.
	return luax_worldcall(L, w, [&]() { w->destroy(); });
}

int w_World_isDestroyed(lua_State *L)
{
	// Checks only the type. luax_checkworld would raise an error for exactly the worlds this
	// method should answer true for.
	World *w = luax_checktype<World>(L, 1, TYPE_WORLD);
	luax_pushboolean(L, !w->isValid());
	return 1;
}

static const luaL_Reg w_World_functions[] =
{
	{ "update", w_World_update },
	{ "setCallbacks", w_World_setCallbacks },
	{ "getCallbacks", w_World_getCallbacks },
	{ "setContactFilter", w_World_setContactFilter },
	{ "getContactFilter", w_World_getContactFilter },
	{ "setGravity", w_World_setGravity },
	{ "getGravity", w_World_getGravity },
	{ "translateOrigin", w_World_translateOrigin },
	{ "setSleepingAllowed", w_World_setSleepingAllowed },
	{ "isSleepingAllowed", w_World_isSleepingAllowed },
	{ "isLocked", w_World_isLocked },
	{ "getBodyCount", w_World_getBodyCount },
	{ "getJointCount", w_World_getJointCount },
	{ "getContactCount", w_World_getContactCount },
	{ "getBodyList", w_World_getBodyList },
	{ "getJointList", w_World_getJointList },
	{ "getContactList", w_World_getContactList },
	{ "queryBoundingBox", w_World_queryBoundingBox },
	{ "rayCast", w_World_rayCast },
	{ "destroy", w_World_destroy },
	{ "isDestroyed", w_World_isDestroyed },
	{ nullptr, nullptr }
};

int luaopen_world(lua_State *L)
{
	return luax_register_type(L, TYPE_WORLD, "World", w_World_functions, nullptr);
}

} // box2d
} // physics
} // dido
