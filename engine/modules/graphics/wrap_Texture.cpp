/*
 * Connects textures and quads to Lua and holds the argument helpers that other wrappers use for
 * them. Filter and wrap modes cross as strings, both ways through getConstant, and one without a
 * match raises a Lua error. Setters read and check their arguments first and touch the object
 * last, so a bad argument leaves it unchanged.
 */
#include "wrap_Texture.h"

namespace dido
{
namespace graphics
{

Texture *luax_checktexture(lua_State *L, int idx)
{
	return luax_checktype<Texture>(L, idx, TYPE_TEXTURE);
}

// Writes f field by field, so an error on mag comes after min has changed; the setters therefore
// pass a local copy. One name alone sets min and mag alike and puts anisotropy at 1, whatever f
// held before.
void luax_checkfilter(lua_State *L, int idx, Texture::Filter &f)
{
	const char *minstr = luaL_checkstring(L, idx);
	const char *magstr = luaL_optstring(L, idx + 1, minstr);

	if (!Texture::getConstant(minstr, f.min))
		luaL_error(L, "Invalid filter mode: %s", minstr);
	if (!Texture::getConstant(magstr, f.mag))
		luaL_error(L, "Invalid filter mode: %s", magstr);

	f.anisotropy = (float) luaL_optnumber(L, idx + 2, 1.0);
}

// Both names are resolved before anything is pushed. The 3 is the number of Lua results, which the
// getters return as their own.
int luax_pushfilter(lua_State *L, const Texture::Filter &f)
{
	const char *minstr = nullptr;
	const char *magstr = nullptr;
	if (!Texture::getConstant(f.min, minstr) || !Texture::getConstant(f.mag, magstr))
		return luaL_error(L, "Unknown filter mode.");

	lua_pushstring(L, minstr);
	lua_pushstring(L, magstr);
	lua_pushnumber(L, f.anisotropy);
	return 3;
}

Quad *luax_checkquad(lua_State *L, int idx)
{
	return luax_checktype<Quad>(L, idx, TYPE_QUAD);
}

namespace
{

int w_Texture_getWidth(lua_State *L)
{
	lua_pushnumber(L, luax_checktexture(L, 1)->getWidth());
	return 1;
}

int w_Texture_getHeight(lua_State *L)
{
	lua_pushnumber(L, luax_checktexture(L, 1)->getHeight());
	return 1;
}

int w_Texture_getDimensions(lua_State *L)
{
	Texture *t = luax_checktexture(L, 1);
	lua_pushnumber(L, t->getWidth());
	lua_pushnumber(L, t->getHeight());
	return 2;
}

int w_Texture_setFilter(lua_State *L)
{
	Texture *t = luax_checktexture(L, 1);
	// The mipmap filter stays as it is.
	Texture::Filter f = t->getFilter();
	luax_checkfilter(L, 2, f);
	luax_catchexcept(L, [&]() { t->setFilter(f); });
	return 0;
}

int w_Texture_getFilter(lua_State *L)
{
	return luax_pushfilter(L, luax_checktexture(L, 1)->getFilter());
}

// One name sets both directions, as the second defaults to the first. Lua gets back the boolean
// that setWrap returns.
int w_Texture_setWrap(lua_State *L)
{
	Texture *t = luax_checktexture(L, 1);
	Texture::Wrap w;

	const char *sstr = luaL_checkstring(L, 2);
	const char *tstr = luaL_optstring(L, 3, sstr);

	// Both fields of w are filled before it is used, and a failure in either ends the call.
	if (!Texture::getConstant(sstr, w.s))
		return luaL_error(L, "Invalid wrap mode: %s", sstr);
	if (!Texture::getConstant(tstr, w.t))
		return luaL_error(L, "Invalid wrap mode, %s", tstr);

	luax_pushboolean(L, t->setWrap(w));
	return 1;
}

int w_Texture_getWrap(lua_State *L)
{
	Texture *t = luax_checktexture(L, 1);
	const Texture::Wrap w = t->getWrap();

	const char *sstr = nullptr;
	const char *tstr = nullptr;
	if (!Texture::getConstant(w.s, sstr) || !Texture::getConstant(w.t, tstr))
		return luaL_error(L, "Unknown wrap mode.");

	lua_pushstring(L, sstr);
	lua_pushstring(L, tstr);
	return 2;
}

int w_Quad_setViewport(lua_State *L)
{
	Quad *quad = luax_checkquad(L, 1);

	Quad::Viewport v;
	v.x = luaL_checknumber(L, 2);
	v.y = luaL_checknumber(L, 3);
	v.w = luaL_checknumber(L, 4);
	v.h = luaL_checknumber(L, 5);

	// The texture size is optional, but only as a pair: once argument 6 is given, 7 is required
	// too, and refresh takes viewport and size together.
	if (lua_isnoneornil(L, 6))
		quad->setViewport(v);
	else
	{
		double sw = luaL_checknumber(L, 6);
		double sh = luaL_checknumber(L, 7);
		quad->refresh(v, sw, sh);
	}
	return 0;
}

int w_Quad_getViewport(lua_State *L)
{
	Quad::Viewport v = luax_checkquad(L, 1)->getViewport();
	lua_pushnumber(L, v.x);
	lua_pushnumber(L, v.y);
	lua_pushnumber(L, v.w);
	lua_pushnumber(L, v.h);
	return 4;
}

int w_Quad_getTextureDimensions(lua_State *L)
{
	Quad *quad = luax_checkquad(L, 1);
	lua_pushnumber(L, quad->getTextureWidth());
	lua_pushnumber(L, quad->getTextureHeight());
	return 2;
}

const luaL_Reg w_Quad_functions[] =
{
	{"setViewport", w_Quad_setViewport},
	{"getViewport", w_Quad_getViewport},
	{"getTextureDimensions", w_Quad_getTextureDimensions},
	{nullptr, nullptr}
};

} // anonymous

// Stands outside the anonymous namespace because the header declares it extern for other wrappers.
// That declaration also gives the const array external linkage, which it would not have by
// default.
const luaL_Reg w_Texture_functions[] =
{
	{"getWidth", w_Texture_getWidth},
	{"getHeight", w_Texture_getHeight},
	{"getDimensions", w_Texture_getDimensions},
	{"setFilter", w_Texture_setFilter},
	{"getFilter", w_Texture_getFilter},
	{"setWrap", w_Texture_setWrap},
	{"getWrap", w_Texture_getWrap},
	{nullptr, nullptr}
};

// Drawable has no methods of its own, so the list of function tables is just its closing null.
int luaopen_drawable(lua_State *L)
{
	return luax_register_type(L, TYPE_DRAWABLE, "Drawable", nullptr);
}

int luaopen_texture(lua_State *L)
{
	return luax_register_type(L, TYPE_TEXTURE, "Texture", w_Texture_functions, nullptr);
}

int luaopen_quad(lua_State *L)
{
	return luax_register_type(L, TYPE_QUAD, "Quad", w_Quad_functions, nullptr);
}

} // graphics
} // dido
