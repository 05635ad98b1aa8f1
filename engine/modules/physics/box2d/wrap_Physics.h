#pragma once

#include "Physics.h"
#include "World.h"
#include "Body.h"
#include "Fixture.h"
#include "Contact.h"
#include "Shape.h"
#include "common/runtime.h"
#include "common/Memoizer.h"

#include <climits>

namespace dido
{
namespace physics
{
namespace box2d
{

// An object of the type that has not been destroyed; a destroyed one raises
// the message.
template <typename T>
inline T *luax_checkvalid(lua_State *L, int idx, Type type, const char *destroyed)
{
	T *t = luax_checktype<T>(L, idx, type);
	if (!t->isValid())
		luaL_error(L, "%s", destroyed);
	return t;
}

World *luax_checkworld(lua_State *L, int idx);
// Inline: every Body method starts with it, and games call them per frame.
inline Body *luax_checkbody(lua_State *L, int idx)
{
	return luax_checkvalid<Body>(L, idx, TYPE_BODY, "Attempt to use destroyed body.");
}
Fixture *luax_checkfixture(lua_State *L, int idx);
Contact *luax_checkcontact(lua_State *L, int idx);
Shape *luax_checkshape(lua_State *L, int idx);
CircleShape *luax_checkcircleshape(lua_State *L, int idx);
PolygonShape *luax_checkpolygonshape(lua_State *L, int idx);
EdgeShape *luax_checkedgeshape(lua_State *L, int idx);
ChainShape *luax_checkchainshape(lua_State *L, int idx);

// Pushes a shape with the Lua type of its kind.
void luax_pushshape(lua_State *L, Shape *shape);

// A 1-based Lua index as a 0-based one (saturating).
inline int luax_checkindex(lua_State *L, int idx)
{
	int i = luax_checkint(L, idx);
	return i == INT_MIN ? i : i - 1;
}

inline int luax_optindex(lua_State *L, int idx)
{
	return lua_isnoneornil(L, idx) ? 0 : luax_checkindex(L, idx);
}

// Edges and chains take their ghost vertices alike: x, y sets one, nil clears it.
template <typename T>
int luax_setghostvertex(lua_State *L, T *s, void (T::*set)(float, float), void (T::*clear)())
{
	if (lua_isnoneornil(L, 2))
		(s->*clear)();
	else
	{
		float x = luax_checkfloat(L, 2);
		float y = luax_checkfloat(L, 3);
		luax_catchexcept(L, [&]() { (s->*set)(x, y); });
	}
	return 0;
}

// Nothing while the ghost vertex is unset.
template <typename T>
int luax_pushghostvertex(lua_State *L, T *s, bool (T::*get)(float &, float &) const)
{
	float x, y;
	if (!(s->*get)(x, y))
		return 0;
	lua_pushnumber(L, x);
	lua_pushnumber(L, y);
	return 2;
}

// A ray cast's result as scripts get it: the normal and the fraction, or
// nothing on a miss.
inline int luax_pushrayhit(lua_State *L, bool hit, const b2Vec2 &normal, float fraction)
{
	if (!hit)
		return 0;
	lua_pushnumber(L, normal.x);
	lua_pushnumber(L, normal.y);
	lua_pushnumber(L, fraction);
	return 3;
}

// Top left x, y, then bottom right x, y.
inline int luax_pushaabb(lua_State *L, const b2AABB &box)
{
	lua_pushnumber(L, box.lowerBound.x);
	lua_pushnumber(L, box.lowerBound.y);
	lua_pushnumber(L, box.upperBound.x);
	lua_pushnumber(L, box.upperBound.y);
	return 4;
}

// Raises what a world's callback raised, once the operation that ran it
// has left Box2D; returns 0 when nothing failed.
int luax_raisecallbackerror(lua_State *L, CallbackError &error);

// Runs an operation that may call the world's scripts back.
template <typename F>
int luax_worldcall(lua_State *L, World *world, const F &func)
{
	CallbackError error;
	luax_catchexcept(L, [&]() {
		World::Scope scope(world, L, error);
		func();
	});
	return luax_raisecallbackerror(L, error);
}

int luaopen_world(lua_State *L);
int luaopen_contact(lua_State *L);
int luaopen_body(lua_State *L);
int luaopen_fixture(lua_State *L);
int luaopen_shape(lua_State *L);
int luaopen_circleshape(lua_State *L);
int luaopen_polygonshape(lua_State *L);
int luaopen_edgeshape(lua_State *L);
int luaopen_chainshape(lua_State *L);

extern const luaL_Reg w_Shape_functions[];

} // box2d
} // physics
} // dido
