/*
 * Exposes a rasterizer's font metrics and glyph lookups to Lua. The metric getters check slot 1
 * and push one integer, while the glyph methods take text or a code point, chosen by the
 * argument's Lua type. Numbers pass through luax_checkcodepoint, which gives a defined result for
 * every double.
 */
#include "wrap_Rasterizer.h"
#include "wrap_GlyphData.h"

namespace dido
{
namespace font
{

namespace
{

int w_Rasterizer_getHeight(lua_State *L)
{
	lua_pushinteger(L, luax_checkrasterizer(L, 1)->getHeight());
	return 1;
}

int w_Rasterizer_getAdvance(lua_State *L)
{
	lua_pushinteger(L, luax_checkrasterizer(L, 1)->getAdvance());
	return 1;
}

int w_Rasterizer_getAscent(lua_State *L)
{
	lua_pushinteger(L, luax_checkrasterizer(L, 1)->getAscent());
	return 1;
}

int w_Rasterizer_getDescent(lua_State *L)
{
	lua_pushinteger(L, luax_checkrasterizer(L, 1)->getDescent());
	return 1;
}

int w_Rasterizer_getLineHeight(lua_State *L)
{
	lua_pushinteger(L, luax_checkrasterizer(L, 1)->getLineHeight());
	return 1;
}

int w_Rasterizer_getGlyphCount(lua_State *L)
{
	lua_pushinteger(L, luax_checkrasterizer(L, 1)->getGlyphCount());
	return 1;
}

int w_Rasterizer_getGlyphData(lua_State *L)
{
	Rasterizer *t = luax_checkrasterizer(L, 1);
	GlyphData *g = nullptr;

	// The Lua type decides: the number 99 is a code point, never the text "99".
	if (lua_type(L, 2) == LUA_TSTRING)
	{
		std::string text = luax_checkstring(L, 2);
		luax_catchexcept(L, [&]() { g = t->getGlyphData(text); });
	}
	else
	{
		uint32_t glyph = luax_checkcodepoint(L, 2);
		luax_catchexcept(L, [&]() { g = t->getGlyphData(glyph); });
	}

	luax_pushnew(L, TYPE_GLYPH_DATA, g);
	return 1;
}

int w_Rasterizer_hasGlyphs(lua_State *L)
{
	Rasterizer *t = luax_checkrasterizer(L, 1);
	// At least slot 2 is examined, so a call with no glyph argument fails the number check instead
	// of answering true.
	int count = lua_gettop(L) > 2 ? lua_gettop(L) : 2;

	bool hasglyph = true;
	// Stops at the first miss; arguments after it are not even type-checked.
	for (int i = 2; i <= count && hasglyph; i++)
	{
		if (lua_type(L, i) == LUA_TSTRING)
		{
			std::string text = luax_checkstring(L, i);
			luax_catchexcept(L, [&]() { hasglyph = t->hasGlyphs(text); });
		}
		else
			hasglyph = t->hasGlyph(luax_checkcodepoint(L, i));
	}

	luax_pushboolean(L, hasglyph);
	return 1;
}

} // anonymous

Rasterizer *luax_checkrasterizer(lua_State *L, int idx)
{
	return luax_checktype<Rasterizer>(L, idx, TYPE_RASTERIZER);
}

uint32_t luax_checkcodepoint(lua_State *L, int idx)
{
	lua_Number n = luaL_checknumber(L, idx);
	// Only NaN differs from itself.
	if (n != n)
		return 0;
	// The limits lie just inside the int64_t range of about 9.223e18. The low 32 bits of INT64_MAX
	// give 0xFFFFFFFF, those of INT64_MIN give 0.
	if (n >= 9.2e18)
		return (uint32_t) INT64_MAX;
	if (n <= -9.2e18)
		return (uint32_t) INT64_MIN;
	// Going through int64_t makes negatives wrap modulo 2^32: 65.9 gives 65, -1 gives 4294967295.
	// Casting a negative double straight to unsigned would be undefined.
	return (uint32_t) (int64_t) n;
}

const luaL_Reg w_Rasterizer_functions[] =
{
	{"getHeight", w_Rasterizer_getHeight},
	{"getAdvance", w_Rasterizer_getAdvance},
	{"getAscent", w_Rasterizer_getAscent},
	{"getDescent", w_Rasterizer_getDescent},
	{"getLineHeight", w_Rasterizer_getLineHeight},
	{"getGlyphData", w_Rasterizer_getGlyphData},
	{"getGlyphCount", w_Rasterizer_getGlyphCount},
	{"hasGlyphs", w_Rasterizer_hasGlyphs},
	{nullptr, nullptr}
};

int luaopen_rasterizer(lua_State *L)
{
	return luax_register_type(L, TYPE_RASTERIZER, "Rasterizer", w_Rasterizer_functions, nullptr);
}

} // font
} // dido
