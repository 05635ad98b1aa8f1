/*
 * Binds the chain shape's own methods to Lua: its ghost vertices, its points and its child edges.
 * Each binding first gets the shape through luax_checkchainshape, and script indices pass through
 * luax_checkindex before they reach the shape.
 */
#include "wrap_Physics.h"

namespace dido
{
namespace physics
{
namespace box2d
{

// The message speaks of a fixture because that is what the script has destroyed when its shape is
// no longer valid.
ChainShape *luax_checkchainshape(lua_State *L, int idx)
{
	return luax_checkvalid<ChainShape>(L, idx, TYPE_CHAIN_SHAPE, "Attempt to use destroyed fixture.");
}

// The same name is passed twice on purpose: each parameter's type selects the overload of
// setNextVertex it needs.
int w_ChainShape_setNextVertex(lua_State *L)
{
	return luax_setghostvertex(L, luax_checkchainshape(L, 1), &ChainShape::setNextVertex, &ChainShape::setNextVertex);
}

int w_ChainShape_setPreviousVertex(lua_State *L)
{
	return luax_setghostvertex(L, luax_checkchainshape(L, 1), &ChainShape::setPreviousVertex, &ChainShape::setPreviousVertex);
}

int w_ChainShape_getNextVertex(lua_State *L)
{
	return luax_pushghostvertex(L, luax_checkchainshape(L, 1), &ChainShape::getNextVertex);
}

int w_ChainShape_getPreviousVertex(lua_State *L)
{
	return luax_pushghostvertex(L, luax_checkchainshape(L, 1), &ChainShape::getPreviousVertex);
}

int w_ChainShape_getChildEdge(lua_State *L)
{
	ChainShape *s = luax_checkchainshape(L, 1);
	int index = luax_checkindex(L, 2);
	// Declared outside the lambda so that the result can be pushed after the wrapped call has
	// finished.
	EdgeShape *edge = nullptr;
	luax_catchexcept(L, [&]() { edge = s->getChildEdge(index); });
	luax_pushnew(L, TYPE_EDGE_SHAPE, edge);
	return 1;
}

int w_ChainShape_getVertexCount(lua_State *L)
{
	lua_pushinteger(L, luax_checkchainshape(L, 1)->getVertexCount());
	return 1;
}

int w_ChainShape_getPoint(lua_State *L)
{
	ChainShape *s = luax_checkchainshape(L, 1);
	int index = luax_checkindex(L, 2);
	b2Vec2 p;
	luax_catchexcept(L, [&]() { p = s->getPoint(index); });
	lua_pushnumber(L, p.x);
	lua_pushnumber(L, p.y);
	return 2;
}

int w_ChainShape_getPoints(lua_State *L)
{
	ChainShape *s = luax_checkchainshape(L, 1);
	const b2Vec2 *points = s->getPoints();
	int count = s->getVertexCount();
	// Lua guarantees a C function only 20 free slots, and each vertex takes two, so 11 vertices
	// already need 22.
	if (!lua_checkstack(L, count * 2))
		return luaL_error(L, "Too many return values");
	for (int i = 0; i < count; i++)
	{
		// The array holds Box2D's units, so each point is scaled up before a script sees it.
		b2Vec2 p = Physics::scaleUp(points[i]);
		lua_pushnumber(L, p.x);
		lua_pushnumber(L, p.y);
	}
	return count * 2;
}

static const luaL_Reg w_ChainShape_functions[] =
{
	{ "setNextVertex", w_ChainShape_setNextVertex },
	{ "setPreviousVertex", w_ChainShape_setPreviousVertex },
	{ "getNextVertex", w_ChainShape_getNextVertex },
	{ "getPreviousVertex", w_ChainShape_getPreviousVertex },
	{ "getChildEdge", w_ChainShape_getChildEdge },
	{ "getVertexCount", w_ChainShape_getVertexCount },
	{ "getPoint", w_ChainShape_getPoint },
	{ "getPoints", w_ChainShape_getPoints },
	{ nullptr, nullptr }
};

// Registers the shared shape functions together with the chain's own table; nullptr ends the list.
int luaopen_chainshape(lua_State *L)
{
	return luax_register_type(L, TYPE_CHAIN_SHAPE, "ChainShape", w_Shape_functions, w_ChainShape_functions, nullptr);
}

} // box2d
} // physics
} // dido
