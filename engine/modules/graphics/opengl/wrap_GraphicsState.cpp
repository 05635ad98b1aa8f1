// dido.graphics state: colours, the colour mask, blending, scissor and
// stencil, line and point settings, wireframe, the default filters, the
// shader and the canvases drawn with and to, and the transform stack.

#include "wrap_GraphicsInternal.h"
#include "wrap_Shader.h"
#include "wrap_Canvas.h"

#include <vector>

namespace dido
{
namespace graphics
{
namespace opengl
{

// Reads a colour either as a table {r, g, b, a} at idx or as separate numbers from idx onwards,
// with alpha defaulting to 255 in both forms. idx must be positive: the table form pushes values
// while still using it, and the number form counts up from it.
Colorf checkcolor(lua_State *L, int idx)
{
	Colorf c;
	// Numbers are the common form: the first one's read tells it.
	int isnum = 0;
	lua_Number r = lua_tonumberx(L, idx, &isnum);
	if (!isnum && lua_istable(L, idx))
	{
		for (int i = 1; i <= 4; i++)
			lua_rawgeti(L, idx, i);
		// The four pushes leave red at -4 and alpha at -1. A missing fourth entry is nil there and
		// takes the default.
		c.r = luax_checkfloat(L, -4);
		c.g = luax_checkfloat(L, -3);
		c.b = luax_checkfloat(L, -2);
		c.a = luax_optfloat(L, -1, 255.0f);
		lua_pop(L, 4);
	}
	else
	{
		// Anything but a number raises the number error here.
		c.r = isnum ? (float) r : luax_checkfloat(L, idx);
		c.g = luax_checkfloat(L, idx + 1);
		c.b = luax_checkfloat(L, idx + 2);
		c.a = luax_optfloat(L, idx + 3, 255.0f);
	}
	return c;
}

namespace
{

// Returns the number of values pushed, so a getter can return this call directly.
int pushcolor(lua_State *L, const Colorf &c)
{
	lua_pushnumber(L, c.r);
	lua_pushnumber(L, c.g);
	lua_pushnumber(L, c.b);
	lua_pushnumber(L, c.a);
	return 4;
}

// Turns an enum value into its Lua name; the type of value selects the getConstant overload. Like
// pushcolor it returns its push count, which getters with a single result pass straight on.
template <typename T>
int pushenum(lua_State *L, T value, const char *message)
{
	const char *name = nullptr;
	if (!graphics::Graphics::getConstant(value, name))
		return luaL_error(L, "%s", message);
	lua_pushstring(L, name);
	return 1;
}

// f has no value until getConstant finds the name. An unknown name raises an error, so the unset
// value is never returned.
Texture::FilterMode checkfilter(lua_State *L, int idx)
{
	const char *name = luaL_checkstring(L, idx);
	Texture::FilterMode f;
	if (!Texture::getConstant(name, f))
		luaL_error(L, "Invalid filter mode: %s", name);
	return f;
}

struct ScissorRect
{
	int x, y, w, h;
};

// The rectangle of setScissor and intersectScissor: arguments 1 to 4.
ScissorRect checkscissor(lua_State *L)
{
	ScissorRect r;
	r.x = luax_checkint(L, 1);
	r.y = luax_checkint(L, 2);
	r.w = luax_checkint(L, 3);
	r.h = luax_checkint(L, 4);
	// Zero is allowed for either side; just negative sizes are refused.
	if (r.w < 0 || r.h < 0)
		luaL_error(L, "Can't set scissor with negative width and/or height.");
	return r;
}

} // anonymous

int w_setScissor(lua_State *L)
{
	int nargs = lua_gettop(L);

	// Four nils count as no arguments so that a saved state can be put back: with the scissor off
	// getScissor returns nothing, and x, y, w, h stored from it reach setScissor as four nils. Any
	// other nil fails in checkscissor.
	if (nargs == 0 || (nargs == 4 && lua_isnil(L, 1) && lua_isnil(L, 2) && lua_isnil(L, 3) && lua_isnil(L, 4)))
	{
		instance()->setScissor();
		return 0;
	}

	ScissorRect r = checkscissor(L);
	instance()->setScissor(r.x, r.y, r.w, r.h);
	return 0;
}

// Has no form for switching the scissor off: all four numbers are required.
int w_intersectScissor(lua_State *L)
{
	ScissorRect r = checkscissor(L);
	instance()->intersectScissor(r.x, r.y, r.w, r.h);
	return 0;
}

int w_getScissor(lua_State *L)
{
	int x, y, w, h;
	// With no scissor set, zero values are returned, not four zeros, which would read as an empty
	// rectangle.
	if (!instance()->getScissor(x, y, w, h))
		return 0;

	lua_pushinteger(L, x);
	lua_pushinteger(L, y);
	lua_pushinteger(L, w);
	lua_pushinteger(L, h);
	return 4;
}

// Runs the function in argument 1 with drawing sent to the stencil buffer. Arguments 2 and 3 are
// the action (replace by default) and the value (1 by default). Both are checked before any
// graphics state changes, so a bad one can't leave stencil drawing switched on.
int w_stencil(lua_State *L)
{
	luaL_checktype(L, 1, LUA_TFUNCTION);

	graphics::Graphics::StencilAction action = graphics::Graphics::STENCIL_REPLACE;
	if (!lua_isnoneornil(L, 2))
		action = checkenum<graphics::Graphics::StencilAction>(L, 2, "Invalid stencil draw action: %s");

	int value = luax_optint(L, 3, 1);

	// The old stencil contents are cleared unless argument 4 is true, which lets several calls
	// build up one stencil.
	if (!luax_toboolean(L, 4))
		instance()->clearStencil();

	instance()->drawToStencilBuffer(action, value);

	// An error in the caller's function must not leave colour writes off.
	lua_pushvalue(L, 1);
	int status = luax_pcall(L, 0, 0);
	// Runs on success and on failure alike, before the error is raised again. The message that
	// luax_pcall left on top of the stack is what lua_error throws.
	instance()->stopDrawToStencilBuffer();
	if (status != 0)
		return lua_error(L);

	return 0;
}

int w_setStencilTest(lua_State *L)
{
	// No argument or nil turns the test off. Otherwise the compare mode and the value are both
	// required.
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

// Gives mode and value in the order setStencilTest takes them.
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

	// No argument or a single nil enables all four channels. With more arguments each one counts
	// for itself and a missing one is false: (true) leaves just red on, and (nil, true) just
	// green.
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

// The alpha mode defaults to multiply. Both names are resolved before the call, and an exception
// thrown by setBlendMode for the pair reaches the script as a Lua error.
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
	// The call returns the blend mode and fills alphamode through the reference, so it has to come
	// before either push.
	graphics::Graphics::BlendMode mode = instance()->getBlendMode(alphamode);
	pushenum(L, mode, "Unknown blend mode");
	pushenum(L, alphamode, "Unknown blend alpha mode");
	return 2;
}

int w_setDefaultFilter(lua_State *L)
{
	Texture::Filter f;
	f.min = checkfilter(L, 1);
	// With one name given, magnification follows minification, so ("nearest") sets both.
	f.mag = lua_isnoneornil(L, 2) ? f.min : checkfilter(L, 2);
	// The mipmap filter is not part of this function's arguments; it has its own setter,
	// setDefaultMipmapFilter.
	f.mipmap = Texture::FILTER_NONE;
	f.anisotropy = luax_optfloat(L, 3, 1.0f);

	instance()->setDefaultFilter(f);
	return 0;
}

int w_getDefaultFilter(lua_State *L)
{
	const Texture::Filter &f = instance()->getDefaultFilter();
	const char *minstr = nullptr;
	const char *magstr = nullptr;
	// Both names are looked up before anything is pushed, each with its own message, so an error
	// tells which of the two modes is unknown.
	if (!Texture::getConstant(f.min, minstr))
		return luaL_error(L, "Unknown minification filter mode");
	if (!Texture::getConstant(f.mag, magstr))
		return luaL_error(L, "Unknown magnification filter mode");

	lua_pushstring(L, minstr);
	lua_pushstring(L, magstr);
	lua_pushnumber(L, f.anisotropy);
	return 3;
}

// Without arguments the mipmap filter is set to none and the sharpness to 0.
int w_setDefaultMipmapFilter(lua_State *L)
{
	Texture::FilterMode filter = Texture::FILTER_NONE;
	if (!lua_isnoneornil(L, 1))
		filter = checkfilter(L, 1);

	float sharpness = luax_optfloat(L, 2, 0.0f);
	instance()->setDefaultMipmapFilter(filter, sharpness);
	return 0;
}

int w_getDefaultMipmapFilter(lua_State *L)
{
	Texture::FilterMode filter;
	float sharpness;
	instance()->getDefaultMipmapFilter(&filter, &sharpness);

	const char *name = nullptr;
	// A mode without a name is reported as the string "none", not as an error, unlike in
	// getDefaultFilter.
	if (Texture::getConstant(filter, name))
		lua_pushstring(L, name);
	else
		lua_pushstring(L, "none");

	lua_pushnumber(L, sharpness);
	return 2;
}

int w_setLineWidth(lua_State *L)
{
	instance()->setLineWidth(luax_checkfloat(L, 1));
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
	instance()->setPointSize(luax_checkfloat(L, 1));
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
	// No argument or nil goes back to drawing without a custom shader. getShader returns nil in
	// that state, so its result can be handed back here as it is.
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

// Accepts nothing or nil, a table of canvases, or the canvases as separate arguments.
int w_setCanvas(lua_State *L)
{
	Graphics *g = instance();

	if (lua_isnoneornil(L, 1))
	{
		g->setCanvas();
		return 0;
	}

	std::vector<Canvas *> canvases;
	if (lua_istable(L, 1))
	{
		size_t n = luax_objlen(L, 1);
		for (size_t i = 1; i <= n; i++)
		{
			lua_rawgeti(L, 1, (int) i);
			// The pointer stays good after the pop because the table in argument 1 still holds the
			// canvas.
			canvases.push_back(luax_checkcanvas(L, -1));
			lua_pop(L, 1);
		}
	}
	else
	{
		// Every argument must be a canvas: a nil after the first one raises an error and does not
		// end the list.
		for (int i = 1; i <= lua_gettop(L); i++)
			canvases.push_back(luax_checkcanvas(L, i));
	}

	luax_catchexcept(L, [&]() {
		// Reached with an empty table, which means the same as nil.
		if (canvases.empty())
			g->setCanvas();
		else
			g->setCanvas(canvases);
	});
	return 0;
}

int w_getCanvas(lua_State *L)
{
	std::vector<Canvas *> canvases = instance()->getCanvas();
	if (canvases.empty())
	{
		lua_pushnil(L);
		return 1;
	}
	// Pushed as separate values, not as a table, and setCanvas takes them back in that form.
	for (Canvas *c : canvases)
		luax_pushtype(L, TYPE_CANVAS, c);
	return (int) canvases.size();
}

int w_push(lua_State *L)
{
	// The default saves the transform; another stack type has to be asked for by name.
	auto type = graphics::Graphics::STACK_TRANSFORM;
	if (!lua_isnoneornil(L, 1))
		type = checkenum<graphics::Graphics::StackType>(L, 1, "Invalid graphics stack type: %s");

	luax_catchexcept(L, [&]() { instance()->push(type); });
	return 0;
}

int w_pop(lua_State *L)
{
	// An exception from pop becomes a Lua error and doesn't unwind through the Lua call.
	luax_catchexcept(L, [&]() { instance()->pop(); });
	return 0;
}

int w_rotate(lua_State *L)
{
	instance()->rotate(luax_checkfloat(L, 1));
	return 0;
}

int w_scale(lua_State *L)
{
	float sx = luax_optfloat(L, 1, 1.0f);
	// The second factor defaults to the first, so scale(2) is uniform, scale(nil, 3) gives 1 and
	// 3, and scale() changes nothing.
	float sy = luax_optfloat(L, 2, sx);
	instance()->scale(sx, sy);
	return 0;
}

int w_translate(lua_State *L)
{
	// Both offsets are required and are read before the transform is touched, so a bad second
	// argument leaves it as it was.
	float x = luax_checkfloat(L, 1);
	float y = luax_checkfloat(L, 2);
	instance()->translate(x, y);
	return 0;
}

int w_shear(lua_State *L)
{
	float kx = luax_checkfloat(L, 1);
	float ky = luax_checkfloat(L, 2);
	instance()->shear(kx, ky);
	return 0;
}

int w_origin(lua_State *)
{
	instance()->origin();
	return 0;
}

} // opengl
} // graphics
} // dido
