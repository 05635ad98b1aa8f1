/*
 * Exposes Bezier curves to Lua as objects with methods. Each binding takes the curve from argument
 * 1, reads the remaining arguments, calls the curve and pushes the results, returning how many it
 * pushed. Calls that may throw run inside luax_catchexcept, with their result stored in a variable
 * outside the lambda. Indices are shifted from Lua's counting on the way in, and lists of points
 * go out as flat tables.
 */
#include "wrap_BezierCurve.h"

#include <cmath>

namespace dido
{
namespace math
{

namespace
{

// Lua counts from 1; zero and negative indices pass on to the curve's own rule.
int checkindex(lua_State *L, int idx)
{
	int i = luax_checkint(L, idx);
	// 1 becomes 0 and 3 becomes 2, while -1 stays -1.
	return i > 0 ? i - 1 : i;
}

int optindex(lua_State *L, int idx, int def)
{
	// The default is returned unshifted, so it must already be in the curve's own counting.
	return lua_isnoneornil(L, idx) ? def : checkindex(L, idx);
}

void pushpoints(lua_State *L, const std::vector<Vector> &points)
{
	// Two slots per point: point 0 fills 1 and 2, point 1 fills 3 and 4, giving {x1, y1, x2, y2}.
	lua_createtable(L, (int) (points.size() * 2), 0);
	for (size_t i = 0; i < points.size(); i++)
	{
		lua_pushnumber(L, points[i].x);
		// lua_rawseti pops the number, so the table is back on top for the next one.
		lua_rawseti(L, -2, (int) (2 * i + 1));
		lua_pushnumber(L, points[i].y);
		lua_rawseti(L, -2, (int) (2 * i + 2));
	}
}

} // anonymous

BezierCurve *luax_checkbeziercurve(lua_State *L, int idx)
{
	return luax_checktype<BezierCurve>(L, idx, TYPE_BEZIER_CURVE);
}

int w_BezierCurve_getDegree(lua_State *L)
{
	BezierCurve *curve = luax_checkbeziercurve(L, 1);
	lua_pushnumber(L, curve->getDegree());
	return 1;
}

int w_BezierCurve_getDerivative(lua_State *L)
{
	BezierCurve *curve = luax_checkbeziercurve(L, 1);
	BezierCurve *derivative = nullptr;
	// getDerivative's result is copied into a heap object, because the Lua object needs one that
	// outlives this call.
	luax_catchexcept(L, [&]() { derivative = new BezierCurve(curve->getDerivative()); });
	luax_pushnew(L, TYPE_BEZIER_CURVE, derivative);
	return 1;
}

int w_BezierCurve_getControlPoint(lua_State *L)
{
	BezierCurve *curve = luax_checkbeziercurve(L, 1);
	int idx = checkindex(L, 2);
	Vector v;
	luax_catchexcept(L, [&]() { v = curve->getControlPoint(idx); });
	lua_pushnumber(L, v.x);
	lua_pushnumber(L, v.y);
	return 2;
}

int w_BezierCurve_setControlPoint(lua_State *L)
{
	BezierCurve *curve = luax_checkbeziercurve(L, 1);
	int idx = checkindex(L, 2);
	float x = (float) luaL_checknumber(L, 3);
	float y = (float) luaL_checknumber(L, 4);
	// Whether the index exists is left to the curve; nothing here checks it.
	luax_catchexcept(L, [&]() { curve->setControlPoint(idx, Vector(x, y)); });
	return 0;
}

int w_BezierCurve_insertControlPoint(lua_State *L)
{
	BezierCurve *curve = luax_checkbeziercurve(L, 1);
	float x = (float) luaL_checknumber(L, 2);
	float y = (float) luaL_checknumber(L, 3);
	// The index comes last, unlike in setControlPoint, so that it can be left out; the curve then
	// receives -1.
	int idx = optindex(L, 4, -1);
	luax_catchexcept(L, [&]() { curve->insertControlPoint(Vector(x, y), idx); });
	return 0;
}

int w_BezierCurve_removeControlPoint(lua_State *L)
{
	BezierCurve *curve = luax_checkbeziercurve(L, 1);
	int idx = checkindex(L, 2);
	luax_catchexcept(L, [&]() { curve->removeControlPoint(idx); });
	return 0;
}

int w_BezierCurve_getControlPointCount(lua_State *L)
{
	BezierCurve *curve = luax_checkbeziercurve(L, 1);
	lua_pushinteger(L, (lua_Integer) curve->getControlPointCount());
	return 1;
}

int w_BezierCurve_translate(lua_State *L)
{
	BezierCurve *curve = luax_checkbeziercurve(L, 1);
	float dx = (float) luaL_checknumber(L, 2);
	float dy = (float) luaL_checknumber(L, 3);
	curve->translate(Vector(dx, dy));
	return 0;
}

int w_BezierCurve_rotate(lua_State *L)
{
	BezierCurve *curve = luax_checkbeziercurve(L, 1);
	double angle = luaL_checknumber(L, 2);
	// Without an origin the curve turns about (0, 0). Either coordinate may be left out by itself.
	float ox = (float) luaL_optnumber(L, 3, 0);
	float oy = (float) luaL_optnumber(L, 4, 0);
	curve->rotate(angle, Vector(ox, oy));
	return 0;
}

int w_BezierCurve_scale(lua_State *L)
{
	BezierCurve *curve = luax_checkbeziercurve(L, 1);
	double factor = luaL_checknumber(L, 2);
	// The fixed point of the scaling, (0, 0) unless given.
	float ox = (float) luaL_optnumber(L, 3, 0);
	float oy = (float) luaL_optnumber(L, 4, 0);
	curve->scale(factor, Vector(ox, oy));
	return 0;
}

int w_BezierCurve_evaluate(lua_State *L)
{
	BezierCurve *curve = luax_checkbeziercurve(L, 1);
	double t = luaL_checknumber(L, 2);
	Vector v;
	// The range of t is not checked here; an exception from the curve is handled by
	// luax_catchexcept.
	luax_catchexcept(L, [&]() { v = curve->evaluate(t); });
	lua_pushnumber(L, v.x);
	lua_pushnumber(L, v.y);
	return 2;
}

int w_BezierCurve_getSegment(lua_State *L)
{
	BezierCurve *curve = luax_checkbeziercurve(L, 1);
	double t1 = luaL_checknumber(L, 2);
	double t2 = luaL_checknumber(L, 3);
	BezierCurve *segment = nullptr;
	// getSegment already returns a pointer, so no copy is made here, unlike in getDerivative.
	luax_catchexcept(L, [&]() { segment = curve->getSegment(t1, t2); });
	luax_pushnew(L, TYPE_BEZIER_CURVE, segment);
	return 1;
}

int w_BezierCurve_render(lua_State *L)
{
	BezierCurve *curve = luax_checkbeziercurve(L, 1);
	// Accuracy is 5 when left out, here and in renderSegment, so both use the same default detail.
	int accuracy = luax_optint(L, 2, 5);
	std::vector<Vector> points;
	luax_catchexcept(L, [&]() { points = curve->render(accuracy); });
	pushpoints(L, points);
	return 1;
}

int w_BezierCurve_renderSegment(lua_State *L)
{
	BezierCurve *curve = luax_checkbeziercurve(L, 1);
	double start = luaL_checknumber(L, 2);
	double end = luaL_checknumber(L, 3);
	// Argument 4, since start and end take the places before it.
	int accuracy = luax_optint(L, 4, 5);
	std::vector<Vector> points;
	luax_catchexcept(L, [&]() { points = curve->renderSegment(start, end, accuracy); });
	pushpoints(L, points);
	return 1;
}

// A method is visible to Lua only through its entry here; the null pair ends the list and must
// stay last.
static const luaL_Reg w_BezierCurve_functions[] =
{
	{ "getDegree", w_BezierCurve_getDegree },
	{ "getDerivative", w_BezierCurve_getDerivative },
	{ "getControlPoint", w_BezierCurve_getControlPoint },
	{ "setControlPoint", w_BezierCurve_setControlPoint },
	{ "insertControlPoint", w_BezierCurve_insertControlPoint },
	{ "removeControlPoint", w_BezierCurve_removeControlPoint },
	{ "getControlPointCount", w_BezierCurve_getControlPointCount },
	{ "translate", w_BezierCurve_translate },
	{ "rotate", w_BezierCurve_rotate },
	{ "scale", w_BezierCurve_scale },
	{ "evaluate", w_BezierCurve_evaluate },
	{ "getSegment", w_BezierCurve_getSegment },
	{ "render", w_BezierCurve_render },
	{ "renderSegment", w_BezierCurve_renderSegment },
	{ nullptr, nullptr }
};

int luaopen_beziercurve(lua_State *L)
{
	// The closing nullptr ends the variable list of function tables.
	return luax_register_type(L, TYPE_BEZIER_CURVE, "BezierCurve", w_BezierCurve_functions, nullptr);
}

} // math
} // dido
