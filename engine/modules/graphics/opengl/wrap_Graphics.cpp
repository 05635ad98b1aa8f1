// dido.graphics: the opener and its one function table, the frame (reset,
// clear, discard, present), the queries, and the default shader code the
// module's chunk hands over. The other functions are in the wrap_Graphics
// files named for their theme (see wrap_GraphicsInternal.h).

#include "wrap_GraphicsInternal.h"
#include "Shader.h"
#include "wrap_Shader.h"
#include "wrap_Image.h"
#include "wrap_Canvas.h"
#include "wrap_Font.h"
#include "wrap_Video.h"
#include "wrap_SpriteBatch.h"
#include "wrap_ParticleSystem.h"
#include "wrap_Mesh.h"
#include "modules/graphics/wrap_Texture.h"
#include "common/mainthread.h"

#include <algorithm>
#include <vector>

namespace dido
{
namespace graphics
{
namespace opengl
{

int w_reset(lua_State *)
{
	instance()->reset();
	return 0;
}

// The first argument picks the form: none or nil clears to transparent black, a number starts a
// single colour, and a table means one colour per argument.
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
		// A nil or {} leaves its slot disabled but still in the list, so later colours keep their
		// position: {255, 0, 0}, nil, {0, 0, 255} enables slots 0 and 2.
		if (lua_isnoneornil(L, i + 1) || luax_objlen(L, i + 1) == 0)
			continue;

		luaL_checktype(L, i + 1, LUA_TTABLE);
		// The table's index is absolute, so the pushes don't shift it; r, g, b and a end up at -4
		// to -1.
		for (int j = 1; j <= 4; j++)
			lua_rawgeti(L, i + 1, j);
		c.r = luax_checkfloat(L, -4);
		c.g = luax_checkfloat(L, -3);
		c.b = luax_checkfloat(L, -2);
		c.a = luax_optfloat(L, -1, 255.0f);
		c.enabled = true;
		lua_pop(L, 4);
	}

	luax_catchexcept(L, [&]() { g->clear(colors); });
	return 0;
}

// The first argument is a table of flags, one per canvas, or a single flag; the second is for
// depth and stencil. A missing flag counts as true.
int w_discard(lua_State *L)
{
	std::vector<bool> colorbuffers;
	if (lua_istable(L, 1))
	{
		// Only one entry per bound canvas is used, and no more canvases can be
		// bound than this: a hole reads as true, so a table's length (only a
		// border, which can be in the hundreds of millions) would run on.
		size_t n = std::min(luax_objlen(L, 1), (size_t) std::max(gl.getMaxRenderTargets(), 1));
		// With a limit of 8 render targets, a table of length 2 has 2 entries read and one of
		// length 300 has 8. The limit counts as at least 1, so a first flag is read even if it is
		// reported as 0.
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

int w_getSupported(lua_State *L)
{
	using Feature = graphics::Graphics::Feature;
	// The first function finds a value's Lua name, the second pushes what belongs to it.
	// getSystemLimits and the two format queries build their tables the same way.
	luax_pushenumtable<Feature>(L, graphics::Graphics::FEATURE_MAX_ENUM,
		[](Feature f, const char *&name) { return graphics::Graphics::getConstant(f, name); },
		[&](Feature f) { luax_pushboolean(L, instance()->isSupported(f)); });
	return 1;
}

int w_getRendererInfo(lua_State *L)
{
	Graphics::RendererInfo info;
	luax_catchexcept(L, [&]() { info = instance()->getRendererInfo(); });
	// The order of the pushes is the order of the results in Lua, so scripts depend on it.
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

	// The 7 only reserves room for the fields set below. lua_setfield pops the value it stores, so
	// the table is at -2 again after the next push.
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

int w_getCanvasFormats(lua_State *L)
{
	luax_pushenumtable<Canvas::Format>(L, Canvas::FORMAT_MAX_ENUM,
		[](Canvas::Format f, const char *&name) { return Canvas::getConstant(f, name); },
		[&](Canvas::Format f) { lua_pushboolean(L, Canvas::isFormatSupported(f)); });
	return 1;
}

int w_getCompressedImageFormats(lua_State *L)
{
	using Format = image::CompressedImageData::Format;
	luax_pushenumtable<Format>(L, image::CompressedImageData::FORMAT_MAX_ENUM,
		[](Format f, const char *&name) {
			// FORMAT_UNKNOWN is in the enum but is no real format, so it is treated as having no
			// name.
			return f != image::CompressedImageData::FORMAT_UNKNOWN && image::CompressedImageData::getConstant(f, name);
		},
		[&](Format f) { lua_pushboolean(L, Image::hasCompressedTextureSupport(f, false)); });
	return 1;
}

// Argument 1 holds the plain sources and argument 2 the gamma-correct ones. Both need a "glsl" and
// a "glsles" table with the strings "vertex", "pixel" and "videopixel"; a missing table or string
// raises a Lua error.
int w_setDefaultShaderCode(lua_State *L)
{
	luaL_checktype(L, 1, LUA_TTABLE);
	luaL_checktype(L, 2, LUA_TTABLE);

	// The position here is the first index into Shader::defaultCode and defaultVideoCode, so
	// "glsl" is stored at 0 and "glsles" at 1. Changing the order would swap the two languages.
	const char *langs[2] = {"glsl", "glsles"};

	for (int gamma = 0; gamma < 2; gamma++)
	{
		int table = gamma + 1;
		for (int lang = 0; lang < 2; lang++)
		{
			luax_rawgetfield(L, table, langs[lang]);
			luaL_checktype(L, -1, LUA_TTABLE);
			// The language table moves from -1 to -2 to -3 as the strings land above it. At the
			// end the strings are at -3 to -1 and the table at -4, so 4 values are popped below.
			luax_rawgetfield(L, -1, "vertex");
			luax_rawgetfield(L, -2, "pixel");
			luax_rawgetfield(L, -3, "videopixel");

			Shader::ShaderSource code;
			code.vertex = luax_checkstring(L, -3);
			code.pixel = luax_checkstring(L, -2);
			Shader::ShaderSource videocode;
			// Video shaders share the vertex code and differ only in the pixel code.
			videocode.vertex = code.vertex;
			videocode.pixel = luax_checkstring(L, -1);
			lua_pop(L, 4);

			// All sources have to be stored before createDefaultShaders is called after the loops.
			Shader::defaultCode[lang][gamma] = code;
			Shader::defaultVideoCode[lang][gamma] = videocode;
		}
	}

	// A module made while the window was open has a context but no default
	// shaders yet: they wait for this code.
	Graphics *g = instance();
	// Without a Graphics instance the sources are only stored.
	if (g != nullptr)
		luax_catchexcept(L, [&]() { g->createDefaultShaders(); });

	return 0;
}

namespace
{

// The names scripts see in dido.graphics. Many of the functions are defined in the other
// wrap_Graphics files, so a new one there also needs its declaration in wrap_GraphicsInternal.h.
// newVideo is not listed because the module's chunk adds it. The null pair ends the list.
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

// Openers of the types registered along with the module, ended by nullptr. A new type needs its
// opener here for its methods to reach Lua.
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

// What the module's chunk adds; off the main thread it is not run.
const char *const chunkFunctions[] = {"newVideo", "_shaderCodeToGLSL", "_transformGLSLErrorMessages", nullptr};

} // anonymous

} // opengl
} // graphics
} // dido

using namespace dido;

// Registration comes before the chunk, because the chunk passes the shader sources to
// dido.graphics._setDefaultShaderCode and needs that function in place. The instance has to exist
// by then too, since that call asks it to create its default shaders.
DIDO_EXPORT int luaopen_dido_graphics(lua_State *L)
{
	Module *instance = luax_instantiate(L, Module::MODULE_GRAPHICS, graphics::Graphics::create);

	WrappedModule w = {instance, "graphics", TYPE_GRAPHICS_MODULE, graphics::opengl::functions, graphics::opengl::types};
	int n = luax_register_module(L, w);

	// The module's chunk makes GL objects: another thread gets only refusals.
	if (isMainThread())
		luax_runembedded(L, "wrap_Graphics.lua", "wrap_Graphics.lua");
	else
		luax_mainonly(L, "graphics", graphics::opengl::chunkFunctions);

	// The n results of luax_register_module must still be on top of the stack here, so running the
	// chunk may not leave anything above them.
	return n;
}
