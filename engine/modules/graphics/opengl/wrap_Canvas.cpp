/*
 * Gives Lua the methods a canvas has beyond those of a texture. Each method checks its first
 * argument as a Canvas, calls the C++ object and pushes the result, if there is one. renderTo is
 * the one that changes shared state: it switches the current render targets, calls the Lua
 * function and puts the earlier targets back.
 */
#include "wrap_Canvas.h"
#include "Graphics.h"
#include "modules/graphics/wrap_Texture.h"
#include "modules/image/Image.h"
#include "modules/image/wrap_ImageData.h"

namespace dido
{
namespace graphics
{
namespace opengl
{

Canvas *luax_checkcanvas(lua_State *L, int idx)
{
	return luax_checktype<Canvas>(L, idx, TYPE_CANVAS);
}

namespace
{

Graphics *instance()
{
	return Module::getInstance<Graphics>(Module::MODULE_GRAPHICS);
}

int w_Canvas_renderTo(lua_State *L)
{
	Canvas *canvas = luax_checkcanvas(L, 1);
	luaL_checktype(L, 2, LUA_TFUNCTION);

	Graphics *g = instance();
	if (g == nullptr)
		return 0;

	// The previous targets are held while the function runs: it may drop them.
	std::vector<StrongRef<Canvas>> previous = g->getState().canvases;

	luax_catchexcept(L, [&]() { g->setCanvas(canvas); });

	// Extra arguments are dropped, so that the function is on top of the stack, where a call
	// without arguments expects it.
	lua_settop(L, 2);
	int status = luax_pcall(L, 0, 0);

	luax_catchexcept(L, [&]() { g->setCanvas(previous); });
	// Released by hand, because lua_error() does not return and may skip destructors.
	previous.clear();

	// An error in the function is passed on only after the targets are back.
	if (status != 0)
		return lua_error(L);
	return 0;
}

int w_Canvas_newImageData(lua_State *L)
{
	Canvas *canvas = luax_checkcanvas(L, 1);
	image::Image *imagemodule = luax_getmodule<image::Image>(L, TYPE_IMAGE_MODULE);
	int x = luax_optint(L, 2, 0);
	int y = luax_optint(L, 3, 0);
	// With no arguments the whole canvas is read.
	int w = luax_optint(L, 4, canvas->getWidth());
	int h = luax_optint(L, 5, canvas->getHeight());

	image::ImageData *data = nullptr;
	luax_catchexcept(L, [&]() { data = canvas->newImageData(imagemodule, x, y, w, h); });

	luax_pushnew(L, TYPE_IMAGE_DATA, data);
	return 1;
}

int w_Canvas_getFormat(lua_State *L)
{
	Canvas *canvas = luax_checkcanvas(L, 1);
	const char *name = nullptr;
	if (!Canvas::getConstant(canvas->getTextureFormat(), name))
		return luaL_error(L, "Unknown Canvas format.");
	lua_pushstring(L, name);
	return 1;
}

int w_Canvas_getMSAA(lua_State *L)
{
	lua_pushinteger(L, luax_checkcanvas(L, 1)->getMSAA());
	return 1;
}

const luaL_Reg w_Canvas_functions[] =
{
	{"renderTo", w_Canvas_renderTo},
	{"newImageData", w_Canvas_newImageData},
	{"getFormat", w_Canvas_getFormat},
	{"getMSAA", w_Canvas_getMSAA},
	{nullptr, nullptr}
};

} // anonymous

int luaopen_canvas(lua_State *L)
{
	// The texture functions are registered along with the canvas ones, so a Canvas answers to both
	// sets.
	return luax_register_type(L, TYPE_CANVAS, "Canvas", w_Texture_functions, w_Canvas_functions, nullptr);
}

} // opengl
} // graphics
} // dido
