/*
 * Holds the Lua methods shared by all shape kinds. Each one checks its object with
 * luax_checkshape, then asks the shape. Point tests, ray casts, boxes and masses are computed
 * inside luax_catchexcept, after the arguments have been read. The method table is also registered
 * by the concrete shape types.
 */
#include "wrap_Physics.h"

namespace dido
{
namespace physics
{
namespace box2d
{

Shape *luax_checkshape(lua_State *L, int idx)
{
	return luax_checkvalid<Shape>(L, idx, TYPE_SHAPE, "Attempt to use destroyed fixture.");
}

int w_Shape_getType(lua_State *L)
{
	Shape *s = luax_checkshape(L, 1);
	// Set beforehand because the result of getConstant is not checked and lua_pushstring reads the
	// pointer either way.
	const char *name = "";
	physics::Shape::getConstant(s->getType(), name);
	lua_pushstring(L, name);
	return 1;
}

int w_Shape_getRadius(lua_State *L)
{
	lua_pushnumber(L, luax_checkshape(L, 1)->getRadius());
	return 1;
}

int w_Shape_getChildCount(lua_State *L)
{
	lua_pushinteger(L, luax_checkshape(L, 1)->getChildCount());
	return 1;
}

int w_Shape_testPoint(lua_State *L)
{
	Shape *s = luax_checkshape(L, 1);
	float x = luax_checkfloat(L, 2);
	float y = luax_checkfloat(L, 3);
	// Position and angle place the shape for this test; the point to test follows as arguments 5
	// and 6.
	float angle = luax_checkfloat(L, 4);
	float px = luax_checkfloat(L, 5);
	float py = luax_checkfloat(L, 6);
	bool inside = false;
	luax_catchexcept(L, [&]() { inside = s->testPoint(x, y, angle, px, py); });
	luax_pushboolean(L, inside);
	return 1;
}

int w_Shape_rayCast(lua_State *L)
{
	Shape *s = luax_checkshape(L, 1);
	b2Vec2 p1(luax_checkfloat(L, 2), luax_checkfloat(L, 3));
	b2Vec2 p2(luax_checkfloat(L, 4), luax_checkfloat(L, 5));
	float maxFraction = luax_checkfloat(L, 6);
	float x = luax_checkfloat(L, 7);
	float y = luax_checkfloat(L, 8);
	float angle = luax_checkfloat(L, 9);
	// Scripts count children from 1: a 3 becomes 2, and leaving the argument out selects the first
	// child.
	int child = luax_optindex(L, 10);
	bool hit = false;
	b2Vec2 normal;
	float fraction = 0.0f;
	luax_catchexcept(L, [&]() { hit = s->rayCast(p1, p2, maxFraction, x, y, angle, child, normal, fraction); });
	// The normal is only read on a hit, so it needs no initial value. The fraction is along p1 to
	// p2: from (0, 0) to (100, 0), 0.25 means a hit at x = 25.
	return luax_pushrayhit(L, hit, normal, fraction);
}

int w_Shape_computeAABB(lua_State *L)
{
	Shape *s = luax_checkshape(L, 1);
	float x = luax_checkfloat(L, 2);
	float y = luax_checkfloat(L, 3);
	float angle = luax_checkfloat(L, 4);
	// Also counted from 1 and optional, as in rayCast.
	int child = luax_optindex(L, 5);
	b2AABB box;
	luax_catchexcept(L, [&]() { box = s->computeAABB(x, y, angle, child); });
	return luax_pushaabb(L, box);
}

int w_Shape_computeMass(lua_State *L)
{
	Shape *s = luax_checkshape(L, 1);
	float density = luax_checkfloat(L, 2);
	float x = 0, y = 0, m = 0, i = 0;
	luax_catchexcept(L, [&]() { s->computeMass(density, x, y, m, i); });
	lua_pushnumber(L, x);
	lua_pushnumber(L, y);
	lua_pushnumber(L, m);
	lua_pushnumber(L, i);
	return 4;
}

// A const array is local to its source file by default in C++. The extern declaration in the
// header gives this one external linkage, which the other shape wrappers need.
const luaL_Reg w_Shape_functions[] =
{
	{ "getType", w_Shape_getType },
	{ "getRadius", w_Shape_getRadius },
	{ "getChildCount", w_Shape_getChildCount },
	{ "testPoint", w_Shape_testPoint },
	{ "rayCast", w_Shape_rayCast },
	{ "computeAABB", w_Shape_computeAABB },
	{ "computeMass", w_Shape_computeMass },
	{ nullptr, nullptr }
};

int luaopen_shape(lua_State *L)
{
	return luax_register_type(L, TYPE_SHAPE, "Shape", w_Shape_functions, nullptr);
}

} // box2d
} // physics
} // dido
