/*
 * Exposes one glyph's metrics, code point and pixel format to Lua as methods. Each method fetches
 * its object from stack slot 1 through luax_checkglyphdata, pushes plain values and returns how
 * many it pushed. The method table at the end is what luaopen_glyphdata registers, together with
 * the methods of Data.
 */
#include "wrap_GlyphData.h"
#include "common/wrap_Data.h"

namespace dido
{
namespace font
{

namespace
{

int w_GlyphData_getWidth(lua_State *L)
{
	lua_pushinteger(L, luax_checkglyphdata(L, 1)->getWidth());
	return 1;
}

int w_GlyphData_getHeight(lua_State *L)
{
	lua_pushinteger(L, luax_checkglyphdata(L, 1)->getHeight());
	return 1;
}

int w_GlyphData_getDimensions(lua_State *L)
{
	GlyphData *t = luax_checkglyphdata(L, 1);
	lua_pushinteger(L, t->getWidth());
	lua_pushinteger(L, t->getHeight());
	return 2;
}

int w_GlyphData_getGlyph(lua_State *L)
{
	// A double holds any 32-bit code point exactly; a 32-bit lua_Integer would turn values from
	// 2^31 up negative.
	lua_pushnumber(L, (lua_Number) luax_checkglyphdata(L, 1)->getGlyph());
	return 1;
}

int w_GlyphData_getGlyphString(lua_State *L)
{
	GlyphData *t = luax_checkglyphdata(L, 1);
	std::string text;
	luax_catchexcept(L, [&]() { text = t->getGlyphString(); });
	luax_pushstring(L, text);
	return 1;
}

int w_GlyphData_getAdvance(lua_State *L)
{
	lua_pushinteger(L, luax_checkglyphdata(L, 1)->getAdvance());
	return 1;
}

int w_GlyphData_getBearing(lua_State *L)
{
	GlyphData *t = luax_checkglyphdata(L, 1);
	lua_pushinteger(L, t->getBearingX());
	lua_pushinteger(L, t->getBearingY());
	return 2;
}

// 64-bit differences: the bearings come from outside files.
int w_GlyphData_getBoundingBox(lua_State *L)
{
	GlyphData *t = luax_checkglyphdata(L, 1);
	lua_pushnumber(L, (lua_Number) t->getMinX());
	lua_pushnumber(L, (lua_Number) t->getMinY());
	// Scripts get a corner and a size, not two corners: x from -1 to 7 is pushed as -1 and 8.
	lua_pushnumber(L, (lua_Number) (t->getMaxX() - t->getMinX()));
	lua_pushnumber(L, (lua_Number) (t->getMaxY() - t->getMinY()));
	return 4;
}

int w_GlyphData_getFormat(lua_State *L)
{
	GlyphData *t = luax_checkglyphdata(L, 1);
	const char *name = nullptr;
	// A format with no name raises a Lua error, so name is never pushed while still null.
	if (!GlyphData::getConstant(t->getFormat(), name))
		return luaL_error(L, "unknown GlyphData format.");
	lua_pushstring(L, name);
	return 1;
}

} // anonymous

GlyphData *luax_checkglyphdata(lua_State *L, int idx)
{
	return luax_checktype<GlyphData>(L, idx, TYPE_GLYPH_DATA);
}

// The null pair ends the table and must stay last.
const luaL_Reg w_GlyphData_functions[] =
{
	{"getWidth", w_GlyphData_getWidth},
	{"getHeight", w_GlyphData_getHeight},
	{"getDimensions", w_GlyphData_getDimensions},
	{"getGlyph", w_GlyphData_getGlyph},
	{"getGlyphString", w_GlyphData_getGlyphString},
	{"getAdvance", w_GlyphData_getAdvance},
	{"getBearing", w_GlyphData_getBearing},
	{"getBoundingBox", w_GlyphData_getBoundingBox},
	{"getFormat", w_GlyphData_getFormat},
	{nullptr, nullptr}
};

int luaopen_glyphdata(lua_State *L)
{
	// The final nullptr ends the variable list of method tables.
	return luax_register_type(L, TYPE_GLYPH_DATA, "GlyphData", w_Data_functions, w_GlyphData_functions, nullptr);
}

} // font
} // dido
