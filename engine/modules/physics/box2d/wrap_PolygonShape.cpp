/*
 * Gives scripts the methods specific to polygon shapes, reading the vertices and validating the
 * outline, on top of the shared shape methods. Each method first passes its object through
 * luax_checkpolygonshape, which raises an error once the shape is no longer valid.
 */
#include "wrap_Physics.h"

namespace dido
{
namespace physics
{
namespace box2d
{

PolygonShape *luax_checkpolygonshape(lua_State *L, int idx)
{
	return luax_checkvalid<PolygonShape>(L, idx, TYPE_POLYGON_SHAPE, "Attempt to use destroyed fixture.");
}

int w_PolygonShape_getPoints(lua_State *L)
{
	PolygonShape *s = luax_checkpolygonshape(L, 1);
	std::vector<b2Vec2> points = s->getPoints();
	for (const b2Vec2 &p : points)
	{
		lua_pushnumber(L, p.x);
		lua_pushnumber(L, p.y);
	}
	// Two results per vertex, flat and not in a table: a triangle returns six numbers.
	return (int) points.size() * 2;
}

int w_PolygonShape_validate(lua_State *L)
{
	luax_pushboolean(L, luax_checkpolygonshape(L, 1)->validate());
	return 1;
}

static const luaL_Reg w_PolygonShape_functions[] =
{
	{ "getPoints", w_PolygonShape_getPoints },
	{ "validate", w_PolygonShape_validate },
	{ nullptr, nullptr }
};

int luaopen_polygonshape(lua_State *L)
{
	return luax_register_type(L, TYPE_POLYGON_SHAPE, "PolygonShape", w_Shape_functions, w_PolygonShape_functions, nullptr);
}

} // box2d
} // physics
} // dido
