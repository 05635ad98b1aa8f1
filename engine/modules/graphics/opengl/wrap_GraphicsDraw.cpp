// dido.graphics drawing: draw (any Drawable, or a Texture through a Quad) and
// the shapes: points, line, rectangle, circle, ellipse, arc, polygon.

#include "wrap_GraphicsInternal.h"
#include "modules/graphics/wrap_Texture.h"
#include "modules/graphics/wrap_Transform.h"
#include "common/memory.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dido
{
namespace graphics
{
namespace opengl
{

namespace
{

// Coordinates of points, lines and polygons: arguments or one table, read
// into one array for every call, emptied (drawing runs on the main thread,
// and nothing read here calls back into Lua), so once it has grown a shape
// allocates nothing.
std::vector<float> &coordStore()
{
	static std::vector<float> coords;
	emptyScratch(coords);
	return coords;
}

void readcoords(lua_State *L, int first, int count, std::vector<float> &coords)
{
	coords.resize((size_t) count);
	for (int i = 0; i < count; i++)
		coords[i] = (float) lua_tonumber(L, first + i);
}

// Values that are not numbers read as 0, so nothing stops at a hole: the list
// ends at the first one. The length is only a border, and one of a few
// spread-out keys can be in the hundreds of millions.
void tablecoords(lua_State *L, int idx, std::vector<float> &coords)
{
	size_t n = luax_objlen(L, idx);
	coords.clear();
	coords.reserve(luax_reservelen(n));
	for (size_t i = 1; i <= n; i++)
	{
		lua_rawgeti(L, idx, (int) i);
		bool hole = lua_isnil(L, -1);
		if (!hole)
			coords.push_back((float) lua_tonumber(L, -1));
		lua_pop(L, 1);
		if (hole)
			break;
	}
}

// The vertices of a line or polygon: one table at idx, or the numbers from idx
// on; at least minvertices of them, else the error toofew.
std::vector<float> &checkvertices(lua_State *L, int idx, int minvertices, const char *toofew)
{
	int args = lua_gettop(L) - idx + 1;
	std::vector<float> &coords = coordStore();
	bool istable = false;
	if (args == 1)
	{
		if (!lua_istable(L, idx))
			luaL_error(L, "Number of vertex components must be a multiple of two");
		istable = true;
		tablecoords(L, idx, coords);
		args = (int) coords.size();
	}

	if (args % 2 != 0)
		luaL_error(L, "Number of vertex components must be a multiple of two");
	if (args < minvertices * 2)
		luaL_error(L, "%s", toofew);

	if (!istable)
		readcoords(L, idx, args, coords);
	return coords;
}

graphics::Graphics::DrawMode checkdrawmode(lua_State *L, int idx)
{
	static const graphics::Graphics::DrawMode modes[] = {graphics::Graphics::DRAW_FILL, graphics::Graphics::DRAW_LINE};
	static const LikelyNames<graphics::Graphics::DrawMode, 2> likely(modes);
	return checkenum(L, idx, "Invalid draw mode: %s", likely);
}

} // anonymous

int w_draw(lua_State *L)
{
	Drawable *drawable = nullptr;
	Texture *texture = nullptr;
	Quad *quad = nullptr;
	int startidx = 2;

	// Most draws pass a number second: one look at its type, and a quad's
	// proxy read once.
	int second = lua_type(L, 2);
	Proxy *p = second == LUA_TUSERDATA ? luax_toproxy(L, 2) : nullptr;
	if (p != nullptr && typeIsA(p->type, TYPE_QUAD))
	{
		texture = luax_checktexture(L, 1);
		quad = (Quad *) p->object;
		startidx = 3;
	}
	else if (second == LUA_TNIL && !lua_isnoneornil(L, 3))
		return luax_typerror(L, 2, "Quad");
	else
		drawable = luax_checktype<Drawable>(L, 1, TYPE_DRAWABLE);

	DrawTransform t = luax_opttransform(L, startidx);

	luax_catchexcept(L, [&]() {
		if (texture && quad)
			texture->drawq(quad, t.x, t.y, t.angle, t.sx, t.sy, t.ox, t.oy, t.kx, t.ky);
		else if (drawable)
			drawable->draw(t.x, t.y, t.angle, t.sx, t.sy, t.ox, t.oy, t.kx, t.ky);
	});
	return 0;
}

int w_points(lua_State *L)
{
	int args = lua_gettop(L);
	bool istable = args == 1 && lua_istable(L, 1);
	bool coloredpoints = false;

	std::vector<float> &coords = coordStore();
	if (istable)
	{
		lua_rawgeti(L, 1, 1);
		coloredpoints = lua_istable(L, -1);
		lua_pop(L, 1);
		if (!coloredpoints)
		{
			tablecoords(L, 1, coords);
			args = (int) coords.size();
		}
	}

	if (!coloredpoints && args % 2 != 0)
		return luaL_error(L, "Number of vertex components must be a multiple of two");
	if (args == 1 && !istable)
		return luaL_error(L, "Number of vertex components must be a multiple of two");

	if (!coloredpoints)
	{
		if (!istable)
			readcoords(L, 1, args, coords);
		luax_catchexcept(L, [&]() { instance()->points(coords.data(), nullptr, (size_t) args / 2); });
		return 0;
	}

	// One point per element; as with plain coordinates the list ends at the
	// first hole, so the table's length (only a border) allocates nothing.
	size_t n = luax_objlen(L, 1);
	std::vector<uint8_t> colors;
	coords.reserve(luax_reservelen(n) * 2);
	colors.reserve(luax_reservelen(n) * 4);
	for (size_t i = 1; i <= n; i++)
	{
		lua_rawgeti(L, 1, (int) i);
		if (lua_isnil(L, -1))
		{
			lua_pop(L, 1);
			break;
		}
		if (!lua_istable(L, -1))
			return luax_typerror(L, 1, "table of tables");
		for (int j = 1; j <= 6; j++)
			lua_rawgeti(L, -j, j);

		coords.push_back((float) lua_tonumber(L, -6));
		coords.push_back((float) lua_tonumber(L, -5));
		// Low 8 bits, as bytes take them.
		for (int j = -4; j <= -1; j++)
			colors.push_back((uint8_t) (luax_toint(luaL_optnumber(L, j, 255)) & 0xFF));
		lua_pop(L, 7);
	}

	size_t numpoints = coords.size() / 2;
	luax_catchexcept(L, [&]() { instance()->points(coords.data(), colors.data(), numpoints); });
	return 0;
}

int w_line(lua_State *L)
{
	std::vector<float> &coords = checkvertices(L, 1, 2, "Need at least two vertices to draw a line");
	luax_catchexcept(L, [&]() { instance()->polyline(coords.data(), coords.size()); });
	return 0;
}

// Very large explicit counts would need more vertices than can be held; the
// corners of a rounded rectangle share one shape's bound.
static int boundSegments(int points, int parts = 1)
{
	return std::min(points, (1 << 20) / parts);
}

int w_rectangle(lua_State *L)
{
	auto mode = checkdrawmode(L, 1);
	float x = luax_checkfloat(L, 2);
	float y = luax_checkfloat(L, 3);
	float w = luax_checkfloat(L, 4);
	float h = luax_checkfloat(L, 5);

	// The count tells most calls, which have no radii, without a look.
	if (lua_gettop(L) < 6 || lua_isnil(L, 6))
	{
		luax_catchexcept(L, [&]() { instance()->rectangle(mode, x, y, w, h); });
		return 0;
	}

	float rx = luax_checkfloat(L, 6);
	float ry = luax_optfloat(L, 7, rx);

	int points;
	if (lua_isnoneornil(L, 8))
	{
		float m = std::max(rx, ry);
		points = m > 20.0f ? luax_toint(m * 0.5f) : 10;
	}
	else
		points = luax_checkint(L, 8);

	luax_catchexcept(L, [&]() { instance()->rectangle(mode, x, y, w, h, rx, ry, boundSegments(points, 4)); });
	return 0;
}

int w_circle(lua_State *L)
{
	auto mode = checkdrawmode(L, 1);
	float x = luax_checkfloat(L, 2);
	float y = luax_checkfloat(L, 3);
	float radius = luax_checkfloat(L, 4);

	int points;
	if (lua_isnoneornil(L, 5))
		points = luax_toint(std::max(radius, 10.0f));
	else
		points = luax_checkint(L, 5);

	luax_catchexcept(L, [&]() { instance()->circle(mode, x, y, radius, boundSegments(points)); });
	return 0;
}

int w_ellipse(lua_State *L)
{
	auto mode = checkdrawmode(L, 1);
	float x = luax_checkfloat(L, 2);
	float y = luax_checkfloat(L, 3);
	float a = luax_checkfloat(L, 4);
	float b = luax_optfloat(L, 5, a);

	int points;
	if (lua_isnoneornil(L, 6))
	{
		float s = a + b;
		points = s > 30.0f ? luax_toint(s * 0.5f) : 15;
	}
	else
		points = luax_checkint(L, 6);

	luax_catchexcept(L, [&]() { instance()->ellipse(mode, x, y, a, b, boundSegments(points)); });
	return 0;
}

int w_arc(lua_State *L)
{
	auto drawmode = checkdrawmode(L, 1);
	int startidx = 2;

	auto arcmode = graphics::Graphics::ARC_PIE;
	if (lua_type(L, 2) == LUA_TSTRING)
	{
		arcmode = checkenum<graphics::Graphics::ArcMode>(L, 2, "Invalid arc mode: %s");
		startidx = 3;
	}

	float x = luax_checkfloat(L, startidx + 0);
	float y = luax_checkfloat(L, startidx + 1);
	float radius = luax_checkfloat(L, startidx + 2);
	float angle1 = luax_checkfloat(L, startidx + 3);
	float angle2 = luax_checkfloat(L, startidx + 4);

	int points;
	if (lua_isnoneornil(L, startidx + 5))
	{
		const float twopi = 6.2831855f;
		int r = luax_toint(radius);
		float span = std::fabs(angle1 - angle2);
		int n = span < twopi ? luax_toint(span / twopi * (float) r) : r;
		points = n > 10 ? n : 10;
	}
	else
		points = luax_checkint(L, startidx + 5);

	luax_catchexcept(L, [&]() { instance()->arc(drawmode, arcmode, x, y, radius, angle1, angle2, boundSegments(points)); });
	return 0;
}

int w_polygon(lua_State *L)
{
	auto mode = checkdrawmode(L, 1);
	std::vector<float> &coords = checkvertices(L, 2, 3, "Need at least three vertices to draw a polygon");
	// The first vertex again closes the outline.
	coords.push_back(coords[0]);
	coords.push_back(coords[1]);

	luax_catchexcept(L, [&]() { instance()->polygon(mode, coords.data(), coords.size()); });
	return 0;
}

} // opengl
} // graphics
} // dido
