#include "wrap_Physics.h"

namespace dido
{
namespace physics
{
namespace box2d
{

EdgeShape *luax_checkedgeshape(lua_State *L, int idx)
{
	EdgeShape *s = luax_checktype<EdgeShape>(L, idx, TYPE_EDGE_SHAPE);
	if (!s->isValid())
		luaL_error(L, "Attempt to use destroyed fixture.");
	return s;
}

int w_EdgeShape_setNextVertex(lua_State *L)
{
	EdgeShape *s = luax_checkedgeshape(L, 1);
	if (lua_isnoneornil(L, 2))
		s->setNextVertex();
	else
	{
		float x = luax_checkfloat(L, 2);
		float y = luax_checkfloat(L, 3);
		luax_catchexcept(L, [&]() { s->setNextVertex(x, y); });
	}
	return 0;
}

int w_EdgeShape_setPreviousVertex(lua_State *L)
{
	EdgeShape *s = luax_checkedgeshape(L, 1);
	if (lua_isnoneornil(L, 2))
		s->setPreviousVertex();
	else
	{
		float x = luax_checkfloat(L, 2);
		float y = luax_checkfloat(L, 3);
		luax_catchexcept(L, [&]() { s->setPreviousVertex(x, y); });
	}
	return 0;
}

int w_EdgeShape_getNextVertex(lua_State *L)
{
	float x, y;
	if (!luax_checkedgeshape(L, 1)->getNextVertex(x, y))
		return 0;
	lua_pushnumber(L, x);
	lua_pushnumber(L, y);
	return 2;
}

int w_EdgeShape_getPreviousVertex(lua_State *L)
{
	float x, y;
	if (!luax_checkedgeshape(L, 1)->getPreviousVertex(x, y))
		return 0;
	lua_pushnumber(L, x);
	lua_pushnumber(L, y);
	return 2;
}

int w_EdgeShape_getPoints(lua_State *L)
{
	b2Vec2 v1, v2;
	luax_checkedgeshape(L, 1)->getPoints(v1, v2);
	lua_pushnumber(L, v1.x);
	lua_pushnumber(L, v1.y);
	lua_pushnumber(L, v2.x);
	lua_pushnumber(L, v2.y);
	return 4;
}

static const luaL_Reg w_EdgeShape_functions[] =
{
	{ "setNextVertex", w_EdgeShape_setNextVertex },
	{ "setPreviousVertex", w_EdgeShape_setPreviousVertex },
	{ "getNextVertex", w_EdgeShape_getNextVertex },
	{ "getPreviousVertex", w_EdgeShape_getPreviousVertex },
	{ "getPoints", w_EdgeShape_getPoints },
	{ nullptr, nullptr }
};

int luaopen_edgeshape(lua_State *L)
{
	return luax_register_type(L, TYPE_EDGE_SHAPE, "EdgeShape", w_Shape_functions, w_EdgeShape_functions, nullptr);
}

} // box2d
} // physics
} // dido
