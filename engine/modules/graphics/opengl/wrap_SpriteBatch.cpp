/*
 * Exposes SpriteBatch to Lua. Adding and replacing sprites share one routine that reads an
 * optional quad and a transform, and the index it passes on tells the batch which of the two to
 * do. Lua sees ids from 1 while the batch counts from 0; the two callers convert between them. The
 * remaining functions read or change the batch as a whole, such as its texture, colour and buffer
 * size.
 */
#include "wrap_SpriteBatch.h"
#include "wrap_Mesh.h"
#include "common/intsize.h"
#include "modules/graphics/wrap_Texture.h"
#include "modules/graphics/wrap_Transform.h"

namespace dido
{
namespace graphics
{
namespace opengl
{

SpriteBatch *luax_checkspritebatch(lua_State *L, int idx)
{
	return luax_checktype<SpriteBatch>(L, idx, TYPE_SPRITE_BATCH);
}

namespace
{

// add and set: an optional Quad, then the nine transform numbers. A nil
// where the quad would be, with values after it, is a missing quad.
int addOrSet(lua_State *L, SpriteBatch *t, int startidx, int index)
{
	int top = lua_gettop(L);
	Quad *quad = nullptr;
	// For add(nil, 10, 20), startidx is 2 and top is 4, so the nil counts as a missing quad. A
	// lone add(nil) passes and gets the default transform.
	int first = lua_type(L, startidx);
	// A Quad moves the transform one argument on. Other userdata falls through to the number
	// reading, which rejects it.
	if (first == LUA_TUSERDATA && (quad = luax_totype<Quad>(L, startidx, TYPE_QUAD)) != nullptr)
		startidx++;
	else if (first == LUA_TNIL && startidx < top && !lua_isnil(L, startidx + 1))
		return luax_typerror(L, startidx, "Quad");

	DrawTransform m = luax_opttransform(L, startidx);

	// Captured by reference, so the index set inside the lambda is still there after the wrapped
	// call.
	int result = -1;
	luax_catchexcept(L, [&]() {
		if (quad)
			result = t->addq(quad, m.x, m.y, m.angle, m.sx, m.sy, m.ox, m.oy, m.kx, m.ky, index);
		else
			result = t->add(m.x, m.y, m.angle, m.sx, m.sy, m.ox, m.oy, m.kx, m.ky, index);
	});
	return result;
}

// Index -1 asks the batch to append. Its answer is zero-based, so the sprite at index 0 gets id 1.
int w_SpriteBatch_add(lua_State *L)
{
	SpriteBatch *t = luax_checkspritebatch(L, 1);
	int index = addOrSet(L, t, 2, -1);
	lua_pushinteger(L, index + 1);
	return 1;
}

int w_SpriteBatch_set(lua_State *L)
{
	SpriteBatch *t = luax_checkspritebatch(L, 1);
	// Id 3 becomes index 2, while id 0 becomes -2 instead of -1.
	int id = luax_checkint(L, 2);
	// Ids start at 1. Index -1 would append, so an id below 1 becomes an
	// index the batch rejects, and set never adds a sprite.
	addOrSet(L, t, 3, id >= 1 ? id - 1 : -2);
	return 0;
}

int w_SpriteBatch_clear(lua_State *L)
{
	luax_checkspritebatch(L, 1)->clear();
	return 0;
}

int w_SpriteBatch_flush(lua_State *L)
{
	SpriteBatch *t = luax_checkspritebatch(L, 1);
	luax_catchexcept(L, [&]() { t->flush(); });
	return 0;
}

int w_SpriteBatch_setTexture(lua_State *L)
{
	SpriteBatch *t = luax_checkspritebatch(L, 1);
	t->setTexture(luax_checktexture(L, 2));
	return 0;
}

int w_SpriteBatch_getTexture(lua_State *L)
{
	luax_pushtexture(L, luax_checkspritebatch(L, 1)->getTexture());
	return 1;
}

int w_SpriteBatch_setColor(lua_State *L)
{
	SpriteBatch *t = luax_checkspritebatch(L, 1);

	// A call with no colour goes to the overload without arguments. An explicit nil still counts
	// as an argument and fails the number check below.
	if (lua_gettop(L) <= 1)
	{
		t->setColor();
		return 0;
	}

	Color c;
	if (lua_istable(L, 2))
	{
		// After four pushes red is at -4 and alpha at -1. An absent alpha is pushed as nil, which
		// keeps these offsets fixed and lets luaL_optnumber fall back to 255.
		for (int i = 1; i <= 4; i++)
			lua_rawgeti(L, 2, i);
		c = Color(luax_tobyte(luaL_checknumber(L, -4)), luax_tobyte(luaL_checknumber(L, -3)),
			luax_tobyte(luaL_checknumber(L, -2)), luax_tobyte(luaL_optnumber(L, -1, 255)));
		lua_pop(L, 4);
	}
	else
		c = Color(luax_tobyte(luaL_checknumber(L, 2)), luax_tobyte(luaL_checknumber(L, 3)),
			luax_tobyte(luaL_checknumber(L, 4)), luax_tobyte(luaL_optnumber(L, 5, 255)));

	t->setColor(c);
	return 0;
}

int w_SpriteBatch_getColor(lua_State *L)
{
	const Color *c = luax_checkspritebatch(L, 1)->getColor();
	// Without a colour the function returns no values, which a Lua assignment sees as nil.
	if (c == nullptr)
		return 0;
	lua_pushnumber(L, c->r);
	lua_pushnumber(L, c->g);
	lua_pushnumber(L, c->b);
	lua_pushnumber(L, c->a);
	return 4;
}

int w_SpriteBatch_getCount(lua_State *L)
{
	lua_pushinteger(L, luax_checkspritebatch(L, 1)->getCount());
	return 1;
}

int w_SpriteBatch_setBufferSize(lua_State *L)
{
	SpriteBatch *t = luax_checkspritebatch(L, 1);
	int size = luax_checkintsize(L, 2, "Invalid SpriteBatch size.");
	luax_catchexcept(L, [&]() { t->setBufferSize(size); });
	return 0;
}

int w_SpriteBatch_getBufferSize(lua_State *L)
{
	lua_pushinteger(L, luax_checkspritebatch(L, 1)->getBufferSize());
	return 1;
}

int w_SpriteBatch_attachAttribute(lua_State *L)
{
	SpriteBatch *t = luax_checkspritebatch(L, 1);
	std::string name = luax_checkstring(L, 2);
	Mesh *m = luax_checkmesh(L, 3);
	luax_catchexcept(L, [&]() { t->attachAttribute(name, m); });
	return 0;
}

const luaL_Reg w_SpriteBatch_functions[] =
{
	{"add", w_SpriteBatch_add},
	{"set", w_SpriteBatch_set},
	{"clear", w_SpriteBatch_clear},
	{"flush", w_SpriteBatch_flush},
	{"setTexture", w_SpriteBatch_setTexture},
	{"getTexture", w_SpriteBatch_getTexture},
	{"setColor", w_SpriteBatch_setColor},
	{"getColor", w_SpriteBatch_getColor},
	{"getCount", w_SpriteBatch_getCount},
	{"setBufferSize", w_SpriteBatch_setBufferSize},
	{"getBufferSize", w_SpriteBatch_getBufferSize},
	{"attachAttribute", w_SpriteBatch_attachAttribute},
	{nullptr, nullptr}
};

} // anonymous

int luaopen_spritebatch(lua_State *L)
{
	return luax_register_type(L, TYPE_SPRITE_BATCH, "SpriteBatch", w_SpriteBatch_functions, nullptr);
}

} // opengl
} // graphics
} // dido
