/*
 * Exposes circle shapes to Lua as methods on the value at stack index 1. Every method passes that
 * value through luax_checkcircleshape before touching the C++ object, so a destroyed shape is
 * reported as an error. Setters convert their numbers first and then run under luax_catchexcept,
 * while getters push their results and return how many they pushed.
 */
#include "wrap_Physics.h"

namespace dido
{
namespace physics
{
namespace box2d
{

CircleShape *luax_checkcircleshape(lua_State *L, int idx)
{
	return luax_checkvalid<CircleShape>(L, idx, TYPE_CIRCLE_SHAPE, "Attempt to use destroyed fixture.");
}

int w_CircleShape_getRadius(lua_State *L)
{
	lua_pushnumber(L, luax_checkcircleshape(L, 1)->getRadius());
	return 1;
}

int w_CircleShape_setRadius(lua_State *L)
{
	CircleShape *s = luax_checkcircleshape(L, 1);
	float r = luax_checkfloat(L, 2);
	luax_catchexcept(L, [&]() { s->setRadius(r); });
	return 0;
}

int w_CircleShape_getPoint(lua_State *L)
{
	float x, y;
	luax_checkcircleshape(L, 1)->getPoint(x, y);
	lua_pushnumber(L, x);
	lua_pushnumber(L, y);
	return 2;
}

int w_CircleShape_setPoint(lua_State *L)
{
	CircleShape *s = luax_checkcircleshape(L, 1);
	float x = luax_checkfloat(L, 2);
	float y = luax_checkfloat(L, 3);
	luax_catchexcept(L, [&]() { s->setPoint(x, y); });
	return 0;
}

static const luaL_Reg w_CircleShape_functions[] =
{
	{ "getRadius", w_CircleShape_getRadius },
	{ "setRadius", w_CircleShape_setRadius },
	{ "getPoint", w_CircleShape_getPoint },
	{ "setPoint", w_CircleShape_setPoint },
	{ nullptr, nullptr }
};

int luaopen_circleshape(lua_State *L)
{
	// The functions shared by shapes are passed ahead of the circle's own, and the nullptr closes
	// the argument list.
	return luax_register_type(L, TYPE_CIRCLE_SHAPE, "CircleShape", w_Shape_functions, w_CircleShape_functions, nullptr);
}

} // box2d
} // physics
} // dido
