#include "wrap_Graphics.h"
#include "Graphics.h"
#include "Shader.h"
#include "wrap_Shader.h"
#include "wrap_Image.h"
#include "wrap_Canvas.h"
#include "wrap_Font.h"
#include "wrap_Video.h"
#include "wrap_SpriteBatch.h"
#include "modules/video/wrap_VideoStream.h"
#include "wrap_ParticleSystem.h"
#include "modules/font/Rasterizer.h"
#include "modules/font/wrap_Rasterizer.h"
#include "wrap_Mesh.h"
#include "modules/graphics/wrap_Texture.h"
#include "modules/image/Image.h"
#include "modules/image/ImageData.h"
#include "common/Data.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <vector>

namespace dido
{
namespace graphics
{
namespace opengl
{

namespace
{

Graphics *instance()
{
	return Module::getInstance<Graphics>(Module::MODULE_GRAPHICS);
}

float checkfloat(lua_State *L, int idx)
{
	return (float) luaL_checknumber(L, idx);
}

float optfloat(lua_State *L, int idx, float def)
{
	return (float) luaL_optnumber(L, idx, def);
}

// The rule of the window: constructors need a context.
void checkCreated(lua_State *L)
{
	Graphics *g = instance();
	if (g == nullptr || !g->isCreated())
		luaL_error(L, "dido.graphics cannot function without a window!");
}

// r, g, b (and a, 255) as numbers from idx, or one table {r, g, b[, a]} there.
Colorf checkcolor(lua_State *L, int idx)
{
	Colorf c;
	if (lua_istable(L, idx))
	{
		for (int i = 1; i <= 4; i++)
			lua_rawgeti(L, idx, i);
		c.r = checkfloat(L, -4);
		c.g = checkfloat(L, -3);
		c.b = checkfloat(L, -2);
		c.a = optfloat(L, -1, 255.0f);
		lua_pop(L, 4);
	}
	else
	{
		c.r = checkfloat(L, idx);
		c.g = checkfloat(L, idx + 1);
		c.b = checkfloat(L, idx + 2);
		c.a = optfloat(L, idx + 3, 255.0f);
	}
	return c;
}

int pushcolor(lua_State *L, const Colorf &c)
{
	lua_pushnumber(L, c.r);
	lua_pushnumber(L, c.g);
	lua_pushnumber(L, c.b);
	lua_pushnumber(L, c.a);
	return 4;
}

template <typename T>
T checkenum(lua_State *L, int idx, const char *message)
{
	const char *name = luaL_checkstring(L, idx);
	T value;
	if (!graphics::Graphics::getConstant(name, value))
		luaL_error(L, message, name);
	return value;
}

template <typename T>
int pushenum(lua_State *L, T value, const char *message)
{
	const char *name = nullptr;
	if (!graphics::Graphics::getConstant(value, name))
		return luaL_error(L, "%s", message);
	lua_pushstring(L, name);
	return 1;
}

Texture::FilterMode checkfilter(lua_State *L, int idx)
{
	const char *name = luaL_checkstring(L, idx);
	Texture::FilterMode f;
	if (!Texture::getConstant(name, f))
		luaL_error(L, "Invalid filter mode: %s", name);
	return f;
}

// Coordinates of points, lines and polygons: arguments or one table.
std::vector<float> readcoords(lua_State *L, int first, int count)
{
	std::vector<float> coords((size_t) count);
	for (int i = 0; i < count; i++)
		coords[i] = (float) lua_tonumber(L, first + i);
	return coords;
}

// Values that are not numbers read as 0, so nothing stops at a hole: the list
// ends at the first one. The length is only a border, and one of a few
// spread-out keys can be in the hundreds of millions.
std::vector<float> tablecoords(lua_State *L, int idx)
{
	size_t n = luax_objlen(L, idx);
	std::vector<float> coords;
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
	return coords;
}

// The vertices of a line or polygon: one table at idx, or the numbers from idx
// on; at least minvertices of them, else the error toofew.
std::vector<float> checkvertices(lua_State *L, int idx, int minvertices, const char *toofew)
{
	int args = lua_gettop(L) - idx + 1;
	std::vector<float> coords;
	bool istable = false;
	if (args == 1)
	{
		if (!lua_istable(L, idx))
			luaL_error(L, "Number of vertex components must be a multiple of two");
		istable = true;
		coords = tablecoords(L, idx);
		args = (int) coords.size();
	}

	if (args % 2 != 0)
		luaL_error(L, "Number of vertex components must be a multiple of two");
	if (args < minvertices * 2)
		luaL_error(L, "%s", toofew);

	if (!istable)
		coords = readcoords(L, idx, args);
	return coords;
}

} // anonymous

int w_reset(lua_State *)
{
	instance()->reset();
	return 0;
}

int w_clear(lua_State *L)
{
	Graphics *g = instance();

	if (lua_isnoneornil(L, 1))
	{
		luax_catchexcept(L, [&]() { g->clear(Colorf(0, 0, 0, 0)); });
		return 0;
	}

	if (!lua_istable(L, 1))
	{
		Colorf c = checkcolor(L, 1);
		luax_catchexcept(L, [&]() { g->clear(c); });
		return 0;
	}

	int nargs = lua_gettop(L);
	std::vector<Graphics::OptionalColorf> colors((size_t) nargs);
	for (int i = 0; i < nargs; i++)
	{
		Graphics::OptionalColorf &c = colors[i];
		c.enabled = false;
		if (lua_isnoneornil(L, i + 1) || luax_objlen(L, i + 1) == 0)
			continue;

		luaL_checktype(L, i + 1, LUA_TTABLE);
		for (int j = 1; j <= 4; j++)
			lua_rawgeti(L, i + 1, j);
		c.r = checkfloat(L, -4);
		c.g = checkfloat(L, -3);
		c.b = checkfloat(L, -2);
		c.a = optfloat(L, -1, 255.0f);
		c.enabled = true;
		lua_pop(L, 4);
	}

	luax_catchexcept(L, [&]() { g->clear(colors); });
	return 0;
}

int w_discard(lua_State *L)
{
	std::vector<bool> colorbuffers;
	if (lua_istable(L, 1))
	{
		// Only one entry per bound canvas is used, and no more canvases can be
		// bound than this: a hole reads as true, so a table's length (only a
		// border, which can be in the hundreds of millions) would run on.
		size_t n = std::min(luax_objlen(L, 1), (size_t) std::max(gl.getMaxRenderTargets(), 1));
		for (size_t i = 1; i <= n; i++)
		{
			lua_rawgeti(L, 1, (int) i);
			colorbuffers.push_back(luax_optboolean(L, -1, true));
			lua_pop(L, 1);
		}
	}
	else
	{
		bool discardcolor = luax_optboolean(L, 1, true);
		// One per bound canvas; the screen counts as one.
		colorbuffers.assign(1, discardcolor);
	}

	bool depthstencil = luax_optboolean(L, 2, true);
	instance()->discard(colorbuffers, depthstencil);
	return 0;
}

int w_present(lua_State *L)
{
	luax_catchexcept(L, [&]() { instance()->present(); });
	return 0;
}

int w_isCreated(lua_State *L)
{
	luax_pushboolean(L, instance()->isCreated());
	return 1;
}

int w_isActive(lua_State *L)
{
	luax_pushboolean(L, instance()->isActive());
	return 1;
}

int w_isGammaCorrect(lua_State *L)
{
	luax_pushboolean(L, isGammaCorrect());
	return 1;
}

int w_getWidth(lua_State *L)
{
	lua_pushinteger(L, instance()->getWidth());
	return 1;
}

int w_getHeight(lua_State *L)
{
	lua_pushinteger(L, instance()->getHeight());
	return 1;
}

int w_getDimensions(lua_State *L)
{
	lua_pushinteger(L, instance()->getWidth());
	lua_pushinteger(L, instance()->getHeight());
	return 2;
}

int w_setScissor(lua_State *L)
{
	int nargs = lua_gettop(L);

	if (nargs == 0 || (nargs == 4 && lua_isnil(L, 1) && lua_isnil(L, 2) && lua_isnil(L, 3) && lua_isnil(L, 4)))
	{
		instance()->setScissor();
		return 0;
	}

	int x = luax_checkint(L, 1);
	int y = luax_checkint(L, 2);
	int w = luax_checkint(L, 3);
	int h = luax_checkint(L, 4);

	if (w < 0 || h < 0)
		return luaL_error(L, "Can't set scissor with negative width and/or height.");

	instance()->setScissor(x, y, w, h);
	return 0;
}

int w_intersectScissor(lua_State *L)
{
	int x = luax_checkint(L, 1);
	int y = luax_checkint(L, 2);
	int w = luax_checkint(L, 3);
	int h = luax_checkint(L, 4);

	if (w < 0 || h < 0)
		return luaL_error(L, "Can't set scissor with negative width and/or height.");

	instance()->intersectScissor(x, y, w, h);
	return 0;
}

int w_getScissor(lua_State *L)
{
	int x, y, w, h;
	if (!instance()->getScissor(x, y, w, h))
		return 0;

	lua_pushinteger(L, x);
	lua_pushinteger(L, y);
	lua_pushinteger(L, w);
	lua_pushinteger(L, h);
	return 4;
}

int w_stencil(lua_State *L)
{
	luaL_checktype(L, 1, LUA_TFUNCTION);

	graphics::Graphics::StencilAction action = graphics::Graphics::STENCIL_REPLACE;
	if (!lua_isnoneornil(L, 2))
		action = checkenum<graphics::Graphics::StencilAction>(L, 2, "Invalid stencil draw action: %s");

	int value = luax_optint(L, 3, 1);

	if (!luax_toboolean(L, 4))
		instance()->clearStencil();

	instance()->drawToStencilBuffer(action, value);

	// An error in the caller's function must not leave colour writes off.
	lua_pushvalue(L, 1);
	int status = lua_pcall(L, 0, 0, 0);
	instance()->stopDrawToStencilBuffer();
	if (status != 0)
		return lua_error(L);

	return 0;
}

int w_setStencilTest(lua_State *L)
{
	if (lua_isnoneornil(L, 1))
	{
		instance()->setStencilTest();
		return 0;
	}

	auto compare = checkenum<graphics::Graphics::CompareMode>(L, 1, "Invalid compare mode: %s");
	int value = luax_checkint(L, 2);
	instance()->setStencilTest(compare, value);
	return 0;
}

int w_getStencilTest(lua_State *L)
{
	graphics::Graphics::CompareMode compare;
	int value;
	instance()->getStencilTest(compare, value);
	pushenum(L, compare, "Unknown compare mode.");
	lua_pushinteger(L, value);
	return 2;
}

int w_setColor(lua_State *L)
{
	instance()->setColor(checkcolor(L, 1));
	return 0;
}

int w_getColor(lua_State *L)
{
	return pushcolor(L, instance()->getColor());
}

int w_setBackgroundColor(lua_State *L)
{
	instance()->setBackgroundColor(checkcolor(L, 1));
	return 0;
}

int w_getBackgroundColor(lua_State *L)
{
	return pushcolor(L, instance()->getBackgroundColor());
}

int w_setColorMask(lua_State *L)
{
	graphics::Graphics::ColorMask mask;

	if (lua_gettop(L) <= 1 && lua_isnoneornil(L, 1))
	{
		// Everything on.
		mask.r = mask.g = mask.b = mask.a = true;
	}
	else
	{
		mask.r = luax_toboolean(L, 1);
		mask.g = luax_toboolean(L, 2);
		mask.b = luax_toboolean(L, 3);
		mask.a = luax_toboolean(L, 4);
	}

	instance()->setColorMask(mask);
	return 0;
}

int w_getColorMask(lua_State *L)
{
	graphics::Graphics::ColorMask mask = instance()->getColorMask();
	luax_pushboolean(L, mask.r);
	luax_pushboolean(L, mask.g);
	luax_pushboolean(L, mask.b);
	luax_pushboolean(L, mask.a);
	return 4;
}

int w_setBlendMode(lua_State *L)
{
	auto mode = checkenum<graphics::Graphics::BlendMode>(L, 1, "Invalid blend mode: %s");
	auto alphamode = graphics::Graphics::BLENDALPHA_MULTIPLY;
	if (!lua_isnoneornil(L, 2))
		alphamode = checkenum<graphics::Graphics::BlendAlpha>(L, 2, "Invalid blend alpha mode: %s");

	luax_catchexcept(L, [&]() { instance()->setBlendMode(mode, alphamode); });
	return 0;
}

int w_getBlendMode(lua_State *L)
{
	graphics::Graphics::BlendAlpha alphamode;
	graphics::Graphics::BlendMode mode = instance()->getBlendMode(alphamode);
	pushenum(L, mode, "Unknown blend mode");
	pushenum(L, alphamode, "Unknown blend alpha mode");
	return 2;
}

int w_setDefaultFilter(lua_State *L)
{
	Texture::Filter f;
	f.min = checkfilter(L, 1);
	f.mag = lua_isnoneornil(L, 2) ? f.min : checkfilter(L, 2);
	f.mipmap = Texture::FILTER_NONE;
	f.anisotropy = optfloat(L, 3, 1.0f);

	instance()->setDefaultFilter(f);
	return 0;
}

int w_getDefaultFilter(lua_State *L)
{
	const Texture::Filter &f = instance()->getDefaultFilter();
	const char *minstr = nullptr;
	const char *magstr = nullptr;
	if (!Texture::getConstant(f.min, minstr))
		return luaL_error(L, "Unknown minification filter mode");
	if (!Texture::getConstant(f.mag, magstr))
		return luaL_error(L, "Unknown magnification filter mode");

	lua_pushstring(L, minstr);
	lua_pushstring(L, magstr);
	lua_pushnumber(L, f.anisotropy);
	return 3;
}

int w_setDefaultMipmapFilter(lua_State *L)
{
	Texture::FilterMode filter = Texture::FILTER_NONE;
	if (!lua_isnoneornil(L, 1))
		filter = checkfilter(L, 1);

	float sharpness = optfloat(L, 2, 0.0f);
	instance()->setDefaultMipmapFilter(filter, sharpness);
	return 0;
}

int w_getDefaultMipmapFilter(lua_State *L)
{
	Texture::FilterMode filter;
	float sharpness;
	instance()->getDefaultMipmapFilter(&filter, &sharpness);

	const char *name = nullptr;
	if (Texture::getConstant(filter, name))
		lua_pushstring(L, name);
	else
		lua_pushstring(L, "none");

	lua_pushnumber(L, sharpness);
	return 2;
}

int w_setLineWidth(lua_State *L)
{
	instance()->setLineWidth(checkfloat(L, 1));
	return 0;
}

int w_setLineStyle(lua_State *L)
{
	instance()->setLineStyle(checkenum<graphics::Graphics::LineStyle>(L, 1, "Invalid line style: %s"));
	return 0;
}

int w_setLineJoin(lua_State *L)
{
	instance()->setLineJoin(checkenum<graphics::Graphics::LineJoin>(L, 1, "Invalid line join mode: %s"));
	return 0;
}

int w_getLineWidth(lua_State *L)
{
	lua_pushnumber(L, instance()->getLineWidth());
	return 1;
}

int w_getLineStyle(lua_State *L)
{
	return pushenum(L, instance()->getLineStyle(), "Unknown line style");
}

int w_getLineJoin(lua_State *L)
{
	return pushenum(L, instance()->getLineJoin(), "Unknown line join");
}

int w_setPointSize(lua_State *L)
{
	instance()->setPointSize(checkfloat(L, 1));
	return 0;
}

int w_getPointSize(lua_State *L)
{
	lua_pushnumber(L, instance()->getPointSize());
	return 1;
}

int w_setWireframe(lua_State *L)
{
	instance()->setWireframe(luax_toboolean(L, 1));
	return 0;
}

int w_isWireframe(lua_State *L)
{
	luax_pushboolean(L, instance()->isWireframe());
	return 1;
}

int w_setShader(lua_State *L)
{
	if (lua_isnoneornil(L, 1))
	{
		instance()->setShader();
		return 0;
	}

	Shader *shader = luax_checkshader(L, 1);
	instance()->setShader(shader);
	return 0;
}

int w_getShader(lua_State *L)
{
	Shader *shader = instance()->getShader();
	if (shader != nullptr)
		luax_pushtype(L, TYPE_SHADER, shader);
	else
		lua_pushnil(L);
	return 1;
}

int w_getSupported(lua_State *L)
{
	using Feature = graphics::Graphics::Feature;
	luax_pushenumtable<Feature>(L, graphics::Graphics::FEATURE_MAX_ENUM,
		[](Feature f, const char *&name) { return graphics::Graphics::getConstant(f, name); },
		[&](Feature f) { luax_pushboolean(L, instance()->isSupported(f)); });
	return 1;
}

int w_getRendererInfo(lua_State *L)
{
	Graphics::RendererInfo info;
	luax_catchexcept(L, [&]() { info = instance()->getRendererInfo(); });
	luax_pushstring(L, info.name);
	luax_pushstring(L, info.version);
	luax_pushstring(L, info.vendor);
	luax_pushstring(L, info.device);
	return 4;
}

int w_getSystemLimits(lua_State *L)
{
	using Limit = graphics::Graphics::SystemLimit;
	luax_pushenumtable<Limit>(L, graphics::Graphics::LIMIT_MAX_ENUM,
		[](Limit l, const char *&name) { return graphics::Graphics::getConstant(l, name); },
		[&](Limit l) { lua_pushnumber(L, instance()->getSystemLimit(l)); });
	return 1;
}

int w_getStats(lua_State *L)
{
	Graphics::Stats stats = instance()->getStats();

	lua_createtable(L, 0, 7);
	lua_pushinteger(L, stats.drawCalls);
	lua_setfield(L, -2, "drawcalls");
	lua_pushinteger(L, stats.canvasSwitches);
	lua_setfield(L, -2, "canvasswitches");
	lua_pushinteger(L, stats.shaderSwitches);
	lua_setfield(L, -2, "shaderswitches");
	lua_pushinteger(L, stats.canvases);
	lua_setfield(L, -2, "canvases");
	lua_pushinteger(L, stats.images);
	lua_setfield(L, -2, "images");
	lua_pushinteger(L, stats.fonts);
	lua_setfield(L, -2, "fonts");
	lua_pushnumber(L, (lua_Number) stats.textureMemory);
	lua_setfield(L, -2, "texturememory");
	return 1;
}

// Constructors

int w_newQuad(lua_State *L)
{
	checkCreated(L);

	Quad::Viewport v;
	v.x = luaL_checknumber(L, 1);
	v.y = luaL_checknumber(L, 2);
	v.w = luaL_checknumber(L, 3);
	v.h = luaL_checknumber(L, 4);
	double sw = luaL_checknumber(L, 5);
	double sh = luaL_checknumber(L, 6);

	Quad *quad = instance()->newQuad(v, sw, sh);
	luax_pushnew(L, TYPE_QUAD, quad);
	return 1;
}

namespace
{

Mesh::DrawMode checkMeshDrawMode(lua_State *L, int idx)
{
	Mesh::DrawMode mode = Mesh::DRAWMODE_FAN;
	if (!lua_isnoneornil(L, idx))
	{
		const char *str = luaL_checkstring(L, idx);
		if (!Mesh::getConstant(str, mode))
			luaL_error(L, "Invalid mesh draw mode: %s", str);
	}
	return mode;
}

Mesh::Usage checkMeshUsage(lua_State *L, int idx)
{
	Mesh::Usage usage = Mesh::USAGE_DYNAMIC;
	if (!lua_isnoneornil(L, idx))
	{
		const char *str = luaL_checkstring(L, idx);
		if (!Mesh::getConstant(str, usage))
			luaL_error(L, "Invalid mesh usage hint: %s", str);
	}
	return usage;
}

int newCustomMesh(lua_State *L)
{
	Mesh::DrawMode mode = checkMeshDrawMode(L, 3);
	Mesh::Usage usage = checkMeshUsage(L, 4);

	lua_rawgeti(L, 1, 1);
	if (!lua_istable(L, -1))
		return luaL_argerror(L, 1, "table of tables expected");
	lua_pop(L, 1);

	std::vector<Mesh::AttribFormat> formats;
	size_t nformats = luax_objlen(L, 1);
	for (size_t i = 1; i <= nformats; i++)
	{
		lua_rawgeti(L, 1, (int) i);
		luaL_checktype(L, -1, LUA_TTABLE);
		lua_rawgeti(L, -1, 1);
		lua_rawgeti(L, -2, 2);
		lua_rawgeti(L, -3, 3);

		Mesh::AttribFormat f;
		f.name = luaL_checkstring(L, -3);
		const char *tname = luaL_checkstring(L, -2);
		if (!Mesh::getConstant(tname, f.type))
			return luaL_error(L, "Invalid Mesh vertex data type name: %s", tname);
		lua_Number c = luaL_checknumber(L, -1);
		f.components = (std::isfinite(c) && c > -1000 && c < 1000) ? (int) c : 0;
		if (f.components < 1 || f.components > 4)
			return luaL_error(L, "Number of vertex attribute components must be between 1 and 4 (got %d)", f.components);

		lua_pop(L, 4);
		formats.push_back(f);
	}

	Mesh *mesh = nullptr;
	if (lua_isnumber(L, 2))
	{
		int count = luax_checkint(L, 2);
		luax_catchexcept(L, [&]() { mesh = new Mesh(formats, count, mode, usage); });
	}
	else if (luax_istype(L, 2, TYPE_DATA))
	{
		Data *d = luax_totype<Data>(L, 2, TYPE_DATA);
		luax_catchexcept(L, [&]() { mesh = new Mesh(formats, d->getData(), d->getSize(), mode, usage); });
	}
	else
	{
		luaL_checktype(L, 2, LUA_TTABLE);
		lua_rawgeti(L, 2, 1);
		if (!lua_istable(L, -1))
			return luaL_argerror(L, 2, "expected table of tables");
		lua_pop(L, 1);

		// The length is only a border (one of a few spread-out keys can be in
		// the hundreds of millions), so every vertex must be there before the
		// mesh makes room for them all.
		size_t nverts = luax_objlen(L, 2);
		for (size_t i = 0; i < nverts; i++)
		{
			lua_rawgeti(L, 2, (int) i + 1);
			luaL_checktype(L, -1, LUA_TTABLE);
			lua_pop(L, 1);
		}
		luax_catchexcept(L, [&]() { mesh = new Mesh(formats, (int) nverts, mode, usage); });

		// A Lua error below must not leak the half-built mesh: hand it to Lua first.
		luax_pushtype(L, TYPE_MESH, mesh);
		mesh->release();

		for (size_t i = 0; i < nverts; i++)
		{
			lua_rawgeti(L, 2, (int) i + 1);
			luaL_checktype(L, -1, LUA_TTABLE);
			int n = 1;
			for (size_t a = 0; a < formats.size(); a++)
			{
				const Mesh::AttribFormat &f = formats[a];
				for (int c = 0; c < f.components; c++)
					lua_rawgeti(L, -1 - c, n + c);
				char block[16] = {};
				luax_writeAttributeData(L, -f.components, f.type, f.components, block);
				lua_pop(L, f.components);
				n += f.components;
				luax_catchexcept(L, [&]() { mesh->setVertexAttribute(i, (int) a, block, sizeof(block)); });
			}
			lua_pop(L, 1);
		}
		luax_catchexcept(L, [&]() { mesh->flush(); });
		return 1;
	}

	luax_pushtype(L, TYPE_MESH, mesh);
	mesh->release();
	return 1;
}

} // anonymous

int w_newMesh(lua_State *L)
{
	checkCreated(L);

	if (!lua_isnumber(L, 1) && !lua_istable(L, 1))
		return luaL_argerror(L, 1, "table or number expected");

	if (lua_istable(L, 1) && (lua_isnumber(L, 2) || lua_istable(L, 2) || lua_type(L, 2) == LUA_TUSERDATA))
		return newCustomMesh(L);

	Mesh::DrawMode mode = checkMeshDrawMode(L, 2);
	Mesh::Usage usage = checkMeshUsage(L, 3);

	Mesh *mesh = nullptr;
	if (lua_isnumber(L, 1))
	{
		int count = luax_checkint(L, 1);
		luax_catchexcept(L, [&]() { mesh = new Mesh(count, mode, usage); });
	}
	else
	{
		std::vector<Vertex> vertices;
		size_t n = luax_objlen(L, 1);
		vertices.reserve(luax_reservelen(n));
		for (size_t i = 1; i <= n; i++)
		{
			lua_rawgeti(L, 1, (int) i);
			if (!lua_istable(L, -1))
				return luax_typerror(L, 1, "table of tables");
			for (int c = 1; c <= 8; c++)
				lua_rawgeti(L, -c, c);
			Vertex v;
			v.x = checkfloat(L, -8);
			v.y = checkfloat(L, -7);
			v.s = optfloat(L, -6, 0.0f);
			v.t = optfloat(L, -5, 0.0f);
			v.r = luax_tobyte(luaL_optnumber(L, -4, 255));
			v.g = luax_tobyte(luaL_optnumber(L, -3, 255));
			v.b = luax_tobyte(luaL_optnumber(L, -2, 255));
			v.a = luax_tobyte(luaL_optnumber(L, -1, 255));
			lua_pop(L, 9);
			vertices.push_back(v);
		}
		luax_catchexcept(L, [&]() { mesh = new Mesh(vertices, mode, usage); });
	}

	luax_pushtype(L, TYPE_MESH, mesh);
	mesh->release();
	return 1;
}

namespace
{

// A name, a dot and an extension without blanks or semicolons after the dot.
bool looksLikeFileName(const char *s, size_t len)
{
	if (len == 0 || len > 255 || memchr(s, '\n', len) != nullptr)
		return false;
	const char *dot = (const char *) memchr(s, '.', len);
	if (dot == nullptr)
		return false;
	size_t rest = len - (size_t) (dot - s);
	return memchr(dot, ';', rest) == nullptr && memchr(dot, ' ', rest) == nullptr;
}

// A file name argument becomes the file's contents. Text with a zero byte in
// it is no file name: it is code.
void readShaderFile(lua_State *L, int idx)
{
	if (!lua_isstring(L, idx))
		return;

	size_t length = 0;
	const char *arg = lua_tolstring(L, idx, &length);
	if (memchr(arg, '\0', length) != nullptr)
		return;

	luax_getfunction(L, "filesystem", "isFile");
	lua_pushvalue(L, idx);
	lua_call(L, 1, 1);
	bool isfile = luax_toboolean(L, -1);
	lua_pop(L, 1);

	if (isfile)
	{
		luax_getfunction(L, "filesystem", "read");
		lua_pushvalue(L, idx);
		lua_call(L, 1, 1);
		lua_replace(L, idx);
		return;
	}

	size_t len = 0;
	const char *text = lua_tolstring(L, idx, &len);
	if (looksLikeFileName(text, len))
		luaL_error(L, "Could not open file %s. Does not exist.", text);
}

} // anonymous

int w_newShader(lua_State *L)
{
	checkCreated(L);

	lua_settop(L, 2);

	readShaderFile(L, 1);
	readShaderFile(L, 2);

	bool s1 = lua_isstring(L, 1) != 0;
	bool s2 = lua_isstring(L, 2) != 0;
	if (!s1 && !s2)
		luaL_checkstring(L, 1);

	// GLSL has no zero byte in its character set; drivers would cut the
	// code there or refuse it each in their own way.
	for (int idx = 1; idx <= 2; idx++)
	{
		size_t length = 0;
		const char *code = lua_isstring(L, idx) ? lua_tolstring(L, idx, &length) : nullptr;
		if (code != nullptr && memchr(code, '\0', length) != nullptr)
			return luaL_argerror(L, idx, "shader code cannot hold a zero byte");
	}

	luax_getfunction(L, "graphics", "_shaderCodeToGLSL");
	lua_pushvalue(L, 1);
	lua_pushvalue(L, 2);
	if (lua_pcall(L, 2, 2, 0) != 0)
		return luaL_error(L, "%s", lua_tostring(L, -1));

	Shader::ShaderSource source;

	if (lua_isstring(L, -2))
		source.vertex = luax_tostring(L, -2);
	else if (s1 && s2)
		return luaL_error(L, "Could not parse vertex shader code (missing 'position' function?)");

	if (lua_isstring(L, -1))
		source.pixel = luax_tostring(L, -1);
	else if (s1 && s2)
		return luaL_error(L, "Could not parse pixel shader code (missing 'effect' function?)");

	if (source.vertex.empty() && source.pixel.empty())
		return luaL_argerror(L, s1 ? 1 : 2, "missing 'position' or 'effect' function?");

	lua_pop(L, 2);

	Shader *shader = nullptr;
	std::string error;
	try
	{
		shader = instance()->newShader(source);
	}
	catch (const std::exception &e)
	{
		error = e.what();
	}

	if (shader == nullptr)
	{
		// Compiler messages in a readable form, or as the driver gave them.
		luax_getfunction(L, "graphics", "_transformGLSLErrorMessages");
		luax_pushstring(L, error);
		lua_pcall(L, 1, 1, 0);
		return lua_error(L);
	}

	luax_pushnew(L, TYPE_SHADER, shader);
	return 1;
}

int w_newFont(lua_State *L)
{
	checkCreated(L);

	// Anything but a rasterizer goes through dido.font.newRasterizer first.
	if (!luax_istype(L, 1, TYPE_RASTERIZER))
	{
		std::vector<int> idxs;
		for (int i = 0; i < lua_gettop(L); i++)
			idxs.push_back(i + 1);
		luax_convobj(L, idxs.data(), (int) idxs.size(), "font", "newRasterizer");
	}

	font::Rasterizer *rasterizer = luax_checktype<font::Rasterizer>(L, 1, TYPE_RASTERIZER);

	Font *font = nullptr;
	luax_catchexcept(L, [&]() { font = instance()->newFont(rasterizer, Texture::getDefaultFilter()); });
	luax_pushnew(L, TYPE_FONT, font);
	return 1;
}

int w_newImageFont(lua_State *L)
{
	checkCreated(L);

	Texture::Filter filter = Texture::getDefaultFilter();

	// An Image lends its pixels and its filter to the font.
	if (luax_istype(L, 1, TYPE_IMAGE))
	{
		Image *image = luax_checkimage(L, 1);
		const auto &levels = image->getImageData();
		if (levels.empty())
			return luaL_argerror(L, 1, "Image must not be compressed.");
		filter = image->getFilter();
		luax_pushtype(L, TYPE_IMAGE_DATA, levels[0].get());
		lua_replace(L, 1);
	}

	if (!luax_istype(L, 1, TYPE_RASTERIZER))
	{
		luaL_checkstring(L, 2);

		std::vector<int> idxs;
		for (int i = 0; i < lua_gettop(L); i++)
			idxs.push_back(i + 1);
		luax_convobj(L, idxs.data(), (int) idxs.size(), "font", "newImageRasterizer");
	}

	font::Rasterizer *rasterizer = luax_checktype<font::Rasterizer>(L, 1, TYPE_RASTERIZER);

	Font *font = nullptr;
	luax_catchexcept(L, [&]() { font = instance()->newFont(rasterizer, filter); });
	luax_pushnew(L, TYPE_FONT, font);
	return 1;
}

int w_setNewFont(lua_State *L)
{
	int ret = w_newFont(L);
	Font *font = luax_checkfont(L, -1);
	instance()->setFont(font);
	return ret;
}

int w_setFont(lua_State *L)
{
	Font *font = luax_checkfont(L, 1);
	instance()->setFont(font);
	return 0;
}

int w_getFont(lua_State *L)
{
	Font *f = nullptr;
	luax_catchexcept(L, [&]() { f = instance()->getFont(); });
	luax_pushtype(L, TYPE_FONT, f);
	return 1;
}

int w_newText(lua_State *L)
{
	checkCreated(L);

	Font *font = luax_checkfont(L, 1);
	Text *t = nullptr;

	if (lua_isnoneornil(L, 2))
		luax_catchexcept(L, [&]() { t = instance()->newText(font); });
	else
	{
		std::vector<Font::ColoredString> text;
		luax_checkcoloredstring(L, 2, text);
		luax_catchexcept(L, [&]() { t = instance()->newText(font, text); });
	}

	luax_pushnew(L, TYPE_TEXT, t);
	return 1;
}

int w_print(lua_State *L)
{
	std::vector<Font::ColoredString> str;
	luax_checkcoloredstring(L, 1, str);

	float x = optfloat(L, 2, 0.0f);
	float y = optfloat(L, 3, 0.0f);
	float angle = optfloat(L, 4, 0.0f);
	float sx = optfloat(L, 5, 1.0f);
	float sy = optfloat(L, 6, sx);
	float ox = optfloat(L, 7, 0.0f);
	float oy = optfloat(L, 8, 0.0f);
	float kx = optfloat(L, 9, 0.0f);
	float ky = optfloat(L, 10, 0.0f);

	luax_catchexcept(L, [&]() { instance()->print(str, x, y, angle, sx, sy, ox, oy, kx, ky); });
	return 0;
}

int w_printf(lua_State *L)
{
	std::vector<Font::ColoredString> str;
	luax_checkcoloredstring(L, 1, str);

	float x = checkfloat(L, 2);
	float y = checkfloat(L, 3);
	float wrap = checkfloat(L, 4);

	Font::AlignMode align = Font::ALIGN_LEFT;
	if (!lua_isnoneornil(L, 5))
	{
		const char *astr = luaL_checkstring(L, 5);
		if (!Font::getConstant(astr, align))
			return luaL_error(L, "Incorrect alignment: %s", astr);
	}

	float angle = optfloat(L, 6, 0.0f);
	float sx = optfloat(L, 7, 1.0f);
	float sy = optfloat(L, 8, sx);
	float ox = optfloat(L, 9, 0.0f);
	float oy = optfloat(L, 10, 0.0f);
	float kx = optfloat(L, 11, 0.0f);
	float ky = optfloat(L, 12, 0.0f);

	luax_catchexcept(L, [&]() { instance()->printf(str, x, y, wrap, align, angle, sx, sy, ox, oy, kx, ky); });
	return 0;
}

int w_newSpriteBatch(lua_State *L)
{
	checkCreated(L);

	Texture *texture = luax_checktexture(L, 1);
	int size = luax_optint(L, 2, 1000);
	Mesh::Usage usage = Mesh::USAGE_DYNAMIC;
	// The hint is read whenever a third argument is there.
	if (lua_gettop(L) > 2)
	{
		const char *usagestr = luaL_checkstring(L, 3);
		if (!Mesh::getConstant(usagestr, usage))
			return luaL_error(L, "Invalid SpriteBatch usage hint: %s", usagestr);
	}

	SpriteBatch *t = nullptr;
	luax_catchexcept(L, [&]() { t = new SpriteBatch(texture, size, usage); });
	luax_pushnew(L, TYPE_SPRITE_BATCH, t);
	return 1;
}

int w_newVideo(lua_State *L)
{
	checkCreated(L);

	// Anything but a stream goes through dido.video.newVideoStream first.
	if (!luax_istype(L, 1, TYPE_VIDEO_STREAM))
		luax_convobj(L, 1, "video", "newVideoStream");

	video::VideoStream *stream = video::luax_checkvideostream(L, 1);
	Video *v = nullptr;
	luax_catchexcept(L, [&]() { v = new Video(stream); });
	luax_pushnew(L, TYPE_VIDEO, v);
	return 1;
}

int w_newScreenshot(lua_State *L)
{
	image::Image *imagemodule = luax_getmodule<image::Image>(L, TYPE_IMAGE_MODULE);
	bool copyalpha = luax_optboolean(L, 1, false);

	image::ImageData *data = nullptr;
	luax_catchexcept(L, [&]() { data = instance()->newScreenshot(imagemodule, copyalpha); });

	luax_pushnew(L, TYPE_IMAGE_DATA, data);
	return 1;
}

// Drawing

int w_draw(lua_State *L)
{
	Drawable *drawable = nullptr;
	Texture *texture = nullptr;
	Quad *quad = nullptr;
	int startidx = 2;

	if (luax_istype(L, 2, TYPE_QUAD))
	{
		texture = luax_checktexture(L, 1);
		quad = luax_totype<Quad>(L, 2, TYPE_QUAD);
		startidx = 3;
	}
	else if (lua_isnil(L, 2) && !lua_isnoneornil(L, 3))
		return luax_typerror(L, 2, "Quad");
	else
		drawable = luax_checktype<Drawable>(L, 1, TYPE_DRAWABLE);

	float x = optfloat(L, startidx + 0, 0.0f);
	float y = optfloat(L, startidx + 1, 0.0f);
	float a = optfloat(L, startidx + 2, 0.0f);
	float sx = optfloat(L, startidx + 3, 1.0f);
	float sy = optfloat(L, startidx + 4, sx);
	float ox = optfloat(L, startidx + 5, 0.0f);
	float oy = optfloat(L, startidx + 6, 0.0f);
	float kx = optfloat(L, startidx + 7, 0.0f);
	float ky = optfloat(L, startidx + 8, 0.0f);

	luax_catchexcept(L, [&]() {
		if (texture && quad)
			texture->drawq(quad, x, y, a, sx, sy, ox, oy, kx, ky);
		else if (drawable)
			drawable->draw(x, y, a, sx, sy, ox, oy, kx, ky);
	});
	return 0;
}

int w_points(lua_State *L)
{
	int args = lua_gettop(L);
	bool istable = args == 1 && lua_istable(L, 1);
	bool coloredpoints = false;

	std::vector<float> coords;
	if (istable)
	{
		lua_rawgeti(L, 1, 1);
		coloredpoints = lua_istable(L, -1);
		lua_pop(L, 1);
		if (!coloredpoints)
		{
			coords = tablecoords(L, 1);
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
			coords = readcoords(L, 1, args);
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
	std::vector<float> coords = checkvertices(L, 1, 2, "Need at least two vertices to draw a line");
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
	auto mode = checkenum<graphics::Graphics::DrawMode>(L, 1, "Invalid draw mode: %s");
	float x = checkfloat(L, 2);
	float y = checkfloat(L, 3);
	float w = checkfloat(L, 4);
	float h = checkfloat(L, 5);

	if (lua_isnoneornil(L, 6))
	{
		luax_catchexcept(L, [&]() { instance()->rectangle(mode, x, y, w, h); });
		return 0;
	}

	float rx = checkfloat(L, 6);
	float ry = optfloat(L, 7, rx);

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
	auto mode = checkenum<graphics::Graphics::DrawMode>(L, 1, "Invalid draw mode: %s");
	float x = checkfloat(L, 2);
	float y = checkfloat(L, 3);
	float radius = checkfloat(L, 4);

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
	auto mode = checkenum<graphics::Graphics::DrawMode>(L, 1, "Invalid draw mode: %s");
	float x = checkfloat(L, 2);
	float y = checkfloat(L, 3);
	float a = checkfloat(L, 4);
	float b = optfloat(L, 5, a);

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
	auto drawmode = checkenum<graphics::Graphics::DrawMode>(L, 1, "Invalid draw mode: %s");
	int startidx = 2;

	auto arcmode = graphics::Graphics::ARC_PIE;
	if (lua_type(L, 2) == LUA_TSTRING)
	{
		arcmode = checkenum<graphics::Graphics::ArcMode>(L, 2, "Invalid arc mode: %s");
		startidx = 3;
	}

	float x = checkfloat(L, startidx + 0);
	float y = checkfloat(L, startidx + 1);
	float radius = checkfloat(L, startidx + 2);
	float angle1 = checkfloat(L, startidx + 3);
	float angle2 = checkfloat(L, startidx + 4);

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
	auto mode = checkenum<graphics::Graphics::DrawMode>(L, 1, "Invalid draw mode: %s");
	std::vector<float> coords = checkvertices(L, 2, 3, "Need at least three vertices to draw a polygon");
	// The first vertex again closes the outline.
	coords.push_back(coords[0]);
	coords.push_back(coords[1]);

	luax_catchexcept(L, [&]() { instance()->polygon(mode, coords.data(), coords.size()); });
	return 0;
}

int w_push(lua_State *L)
{
	auto type = graphics::Graphics::STACK_TRANSFORM;
	if (!lua_isnoneornil(L, 1))
		type = checkenum<graphics::Graphics::StackType>(L, 1, "Invalid graphics stack type: %s");

	luax_catchexcept(L, [&]() { instance()->push(type); });
	return 0;
}

int w_pop(lua_State *L)
{
	luax_catchexcept(L, [&]() { instance()->pop(); });
	return 0;
}

int w_rotate(lua_State *L)
{
	instance()->rotate(checkfloat(L, 1));
	return 0;
}

int w_scale(lua_State *L)
{
	float sx = optfloat(L, 1, 1.0f);
	float sy = optfloat(L, 2, sx);
	instance()->scale(sx, sy);
	return 0;
}

int w_translate(lua_State *L)
{
	float x = checkfloat(L, 1);
	float y = checkfloat(L, 2);
	instance()->translate(x, y);
	return 0;
}

int w_shear(lua_State *L)
{
	float kx = checkfloat(L, 1);
	float ky = checkfloat(L, 2);
	instance()->shear(kx, ky);
	return 0;
}

int w_origin(lua_State *)
{
	instance()->origin();
	return 0;
}

int w_setDefaultShaderCode(lua_State *L)
{
	luaL_checktype(L, 1, LUA_TTABLE);
	luaL_checktype(L, 2, LUA_TTABLE);

	const char *langs[2] = {"glsl", "glsles"};

	for (int gamma = 0; gamma < 2; gamma++)
	{
		int table = gamma + 1;
		for (int lang = 0; lang < 2; lang++)
		{
			lua_getfield(L, table, langs[lang]);
			luaL_checktype(L, -1, LUA_TTABLE);
			lua_getfield(L, -1, "vertex");
			lua_getfield(L, -2, "pixel");
			lua_getfield(L, -3, "videopixel");

			Shader::ShaderSource code;
			code.vertex = luax_checkstring(L, -3);
			code.pixel = luax_checkstring(L, -2);
			Shader::ShaderSource videocode;
			videocode.vertex = code.vertex;
			videocode.pixel = luax_checkstring(L, -1);
			lua_pop(L, 4);

			Shader::defaultCode[lang][gamma] = code;
			Shader::defaultVideoCode[lang][gamma] = videocode;
		}
	}

	// A module made while the window was open has a context but no default
	// shaders yet: they wait for this code.
	Graphics *g = instance();
	if (g != nullptr)
		luax_catchexcept(L, [&]() { g->createDefaultShaders(); });

	return 0;
}

namespace
{

const luaL_Reg functions[] =
{
	{"reset", w_reset},
	{"clear", w_clear},
	{"discard", w_discard},
	{"present", w_present},
	{"newImage", w_newImage},
	{"newQuad", w_newQuad},
	{"newCanvas", w_newCanvas},
	{"newFont", w_newFont},
	{"newImageFont", w_newImageFont},
	{"newShader", w_newShader},
	{"newText", w_newText},
	{"_newVideo", w_newVideo},
	{"newSpriteBatch", w_newSpriteBatch},
	{"newParticleSystem", w_newParticleSystem},
	{"setNewFont", w_setNewFont},
	{"setFont", w_setFont},
	{"getFont", w_getFont},
	{"print", w_print},
	{"printf", w_printf},
	{"newMesh", w_newMesh},
	{"setColor", w_setColor},
	{"getColor", w_getColor},
	{"setBackgroundColor", w_setBackgroundColor},
	{"getBackgroundColor", w_getBackgroundColor},
	{"setColorMask", w_setColorMask},
	{"getColorMask", w_getColorMask},
	{"setBlendMode", w_setBlendMode},
	{"getBlendMode", w_getBlendMode},
	{"setDefaultFilter", w_setDefaultFilter},
	{"getDefaultFilter", w_getDefaultFilter},
	{"setDefaultMipmapFilter", w_setDefaultMipmapFilter},
	{"getDefaultMipmapFilter", w_getDefaultMipmapFilter},
	{"setLineWidth", w_setLineWidth},
	{"setLineStyle", w_setLineStyle},
	{"setLineJoin", w_setLineJoin},
	{"getLineWidth", w_getLineWidth},
	{"getLineStyle", w_getLineStyle},
	{"getLineJoin", w_getLineJoin},
	{"setPointSize", w_setPointSize},
	{"getPointSize", w_getPointSize},
	{"setWireframe", w_setWireframe},
	{"isWireframe", w_isWireframe},
	{"newScreenshot", w_newScreenshot},
	{"setShader", w_setShader},
	{"getShader", w_getShader},
	{"setCanvas", w_setCanvas},
	{"getCanvas", w_getCanvas},
	{"getCanvasFormats", w_getCanvasFormats},
	{"getCompressedImageFormats", w_getCompressedImageFormats},
	{"_setDefaultShaderCode", w_setDefaultShaderCode},
	{"getSupported", w_getSupported},
	{"getRendererInfo", w_getRendererInfo},
	{"getSystemLimits", w_getSystemLimits},
	{"getStats", w_getStats},
	{"draw", w_draw},
	{"isCreated", w_isCreated},
	{"isActive", w_isActive},
	{"isGammaCorrect", w_isGammaCorrect},
	{"getWidth", w_getWidth},
	{"getHeight", w_getHeight},
	{"getDimensions", w_getDimensions},
	{"setScissor", w_setScissor},
	{"intersectScissor", w_intersectScissor},
	{"getScissor", w_getScissor},
	{"stencil", w_stencil},
	{"setStencilTest", w_setStencilTest},
	{"getStencilTest", w_getStencilTest},
	{"points", w_points},
	{"line", w_line},
	{"rectangle", w_rectangle},
	{"circle", w_circle},
	{"ellipse", w_ellipse},
	{"arc", w_arc},
	{"polygon", w_polygon},
	{"push", w_push},
	{"pop", w_pop},
	{"rotate", w_rotate},
	{"scale", w_scale},
	{"translate", w_translate},
	{"shear", w_shear},
	{"origin", w_origin},
	{nullptr, nullptr}
};

const lua_CFunction types[] =
{
	luaopen_drawable,
	luaopen_texture,
	luaopen_font,
	luaopen_image,
	luaopen_quad,
	luaopen_canvas,
	luaopen_shader,
	luaopen_text,
	luaopen_video,
	luaopen_spritebatch,
	luaopen_mesh,
	luaopen_particlesystem,
	nullptr
};

} // anonymous

} // opengl
} // graphics
} // dido

using namespace dido;

DIDO_EXPORT int luaopen_dido_graphics(lua_State *L)
{
	Module *instance = luax_instantiate(L, Module::MODULE_GRAPHICS, graphics::Graphics::create);

	WrappedModule w = {instance, "graphics", TYPE_GRAPHICS_MODULE, graphics::opengl::functions, graphics::opengl::types};
	int n = luax_register_module(L, w);

	luax_runembedded(L, "wrap_Graphics.lua", "wrap_Graphics.lua");

	return n;
}
