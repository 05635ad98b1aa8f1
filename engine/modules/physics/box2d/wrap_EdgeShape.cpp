/*
 * Gives Lua the end points of an edge shape and access to its neighbouring ghost vertices. The
 * four ghost vertex methods differ in the member pointers they hand to luax_setghostvertex or
 * luax_pushghostvertex, which do the stack work and supply the result count. getPoints does its
 * own pushing.
 */
#include "wrap_Physics.h"

namespace dido
{
namespace physics
{
namespace box2d
{

EdgeShape *luax_checkedgeshape(lua_State *L, int idx)
{
	return luax_checkvalid<EdgeShape>(L, idx, TYPE_EDGE_SHAPE, "Attempt to use destroyed fixture.");
}

int w_EdgeShape_setNextVertex(lua_State *L)
{
	// The helper takes two member pointers and the same name fills both. When a setter is
	// overloaded, the type of each parameter selects the overload.
	return luax_setghostvertex(L, luax_checkedgeshape(L, 1), &EdgeShape::setNextVertex, &EdgeShape::setNextVertex);
}

int w_EdgeShape_setPreviousVertex(lua_State *L)
{
	return luax_setghostvertex(L, luax_checkedgeshape(L, 1), &EdgeShape::setPreviousVertex, &EdgeShape::setPreviousVertex);
}

int w_EdgeShape_getNextVertex(lua_State *L)
{
	return luax_pushghostvertex(L, luax_checkedgeshape(L, 1), &EdgeShape::getNextVertex);
}

int w_EdgeShape_getPreviousVertex(lua_State *L)
{
	return luax_pushghostvertex(L, luax_checkedgeshape(L, 1), &EdgeShape::getPreviousVertex);
}

int w_EdgeShape_getPoints(lua_State *L)
{
	b2Vec2 v1, v2;
	luax_checkedgeshape(L, 1)->getPoints(v1, v2);
	// The order is x1, y1, x2, y2, which is what the returned count of 4 covers.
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
