/*
 * Lets Lua scripts use Font and Text objects. The w_ functions take the object as argument 1, read
 * the rest from the stack, call the engine and return how many results they pushed. Text for
 * wrapping or for a Text object passes through luax_checkcoloredstring, which turns a string or
 * table into coloured pieces. Entry numbers count from 1 in Lua and from 0 in the engine, and are
 * converted here in both directions.
 */
#include "wrap_Font.h"
#include "modules/graphics/wrap_Texture.h"
#include "modules/graphics/wrap_Transform.h"
#include "modules/font/wrap_Rasterizer.h"

#include <cmath>
#include <climits>

namespace dido
{
namespace graphics
{
namespace opengl
{

Font *luax_checkfont(lua_State *L, int idx)
{
	return luax_checktype<Font>(L, idx, TYPE_FONT);
}

Text *luax_checktext(lua_State *L, int idx)
{
	return luax_checktype<Text>(L, idx, TYPE_TEXT);
}

namespace
{

// The low 8 bits of a truncated component: 256 is 0, -1 is 255.
unsigned char colorByte(lua_Number n)
{
	// Out-of-range values wrap instead of being clamped: 300.7 truncates to 300, and 300 & 0xFF
	// gives 44.
	return (unsigned char) (luax_toint(n) & 0xFF);
}

} // anonymous

// A colour table applies to the strings after it, until the next one; strings before the first are
// white. {"a", {255, 0, 0}, "b"} gives a white "a" and a red "b" with alpha 255. An empty table
// gives no pieces, and a nil element raises a Lua error.
void luax_checkcoloredstring(lua_State *L, int idx, std::vector<Font::ColoredString> &strings)
{
	// The pieces overwrite those of a vector kept by the caller, so their
	// text reuses its storage; the extra ones go at the end.
	size_t n = 0;
	Color color(255, 255, 255, 255);
	auto add = [&](int at) {
		size_t len = 0;
		// The length is kept so that text with embedded zero bytes is copied whole.
		const char *str = luaL_checklstring(L, at, &len);
		if (n == strings.size())
			strings.emplace_back();
		strings[n].str.assign(str, len);
		strings[n].color = color;
		n++;
	};

	if (!lua_istable(L, idx))
		add(idx);
	else
	{
		int len = (int) luax_objlen(L, idx);
		for (int i = 1; i <= len; i++)
		{
			lua_rawgeti(L, idx, i);

			if (lua_istable(L, -1))
			{
				// Each push moves the colour table one slot down, so -j still finds it: -1 before
				// the first push, -4 before the fourth.
				for (int j = 1; j <= 4; j++)
					lua_rawgeti(L, -j, j);

				color.r = colorByte(luaL_checknumber(L, -4));
				color.g = colorByte(luaL_checknumber(L, -3));
				color.b = colorByte(luaL_checknumber(L, -2));
				color.a = colorByte(luaL_optnumber(L, -1, 255));

				lua_pop(L, 4);
			}
			else
				add(-1);

			lua_pop(L, 1);
		}
	}
	// Drops pieces left from a longer earlier text: with 5 old pieces and n at 2, the last 3 go.
	strings.resize(n);
}

namespace
{

// luaL_error does not return, so align is only returned once getConstant has set it.
Font::AlignMode checkalign(lua_State *L, int idx)
{
	const char *str = luaL_checkstring(L, idx);
	Font::AlignMode align;
	if (!Font::getConstant(str, align))
		luaL_error(L, "Invalid align mode: %s", str);
	return align;
}

int w_Font_getHeight(lua_State *L)
{
	lua_pushnumber(L, luax_checkfont(L, 1)->getHeight());
	return 1;
}

int w_Font_getWidth(lua_State *L)
{
	Font *f = luax_checkfont(L, 1);
	std::string str = luax_checkstring(L, 2);
	luax_catchexcept(L, [&]() { lua_pushinteger(L, f->getWidth(str)); });
	return 1;
}

// Returns the width of the widest line, 0 if there are no lines, and then a table of the lines in
// order.
int w_Font_getWrap(lua_State *L)
{
	Font *f = luax_checkfont(L, 1);

	std::vector<Font::ColoredString> text;
	luax_checkcoloredstring(L, 2, text);

	float wrap = (float) luaL_checknumber(L, 3);
	int maxwidth = 0;
	std::vector<std::string> lines;
	std::vector<int> widths;

	luax_catchexcept(L, [&]() { f->getWrap(text, wrap, lines, &widths); });

	for (int width : widths)
		maxwidth = std::max(maxwidth, width);

	lua_pushinteger(L, maxwidth);
	lua_createtable(L, (int) lines.size(), 0);
	for (int i = 0; i < (int) lines.size(); i++)
	{
		lua_pushstring(L, lines[i].c_str());
		lua_rawseti(L, -2, i + 1);
	}

	return 2;
}

int w_Font_setLineHeight(lua_State *L)
{
	luax_checkfont(L, 1)->setLineHeight((float) luaL_checknumber(L, 2));
	return 0;
}

int w_Font_getLineHeight(lua_State *L)
{
	lua_pushnumber(L, luax_checkfont(L, 1)->getLineHeight());
	return 1;
}

int w_Font_setFilter(lua_State *L)
{
	Font *f = luax_checkfont(L, 1);
	// The mipmap filter stays none.
	Texture::Filter filter = f->getFilter();
	luax_checkfilter(L, 2, filter);
	luax_catchexcept(L, [&]() { f->setFilter(filter); });
	return 0;
}

int w_Font_getFilter(lua_State *L)
{
	return luax_pushfilter(L, luax_checkfont(L, 1)->getFilter());
}

int w_Font_getAscent(lua_State *L)
{
	lua_pushnumber(L, luax_checkfont(L, 1)->getAscent());
	return 1;
}

int w_Font_getDescent(lua_State *L)
{
	lua_pushnumber(L, luax_checkfont(L, 1)->getDescent());
	return 1;
}

int w_Font_getBaseline(lua_State *L)
{
	lua_pushnumber(L, luax_checkfont(L, 1)->getBaseline());
	return 1;
}

int w_Font_hasGlyphs(lua_State *L)
{
	Font *f = luax_checkfont(L, 1);
	bool hasglyph = false;

	// At least one slot is checked, so a call without glyphs still reaches luax_checkcodepoint.
	// With "a" and 98 the top is 3, count is 2 and the loop reads slots 2 and 3.
	int count = std::max(lua_gettop(L) - 1, 1);

	luax_catchexcept(L, [&]() {
		for (int i = 2; i < count + 2; i++)
		{
			// lua_type, unlike lua_isstring, does not count numbers as strings, so 65 is looked up
			// as a code point and not as the text "65".
			if (lua_type(L, i) == LUA_TSTRING)
				hasglyph = f->hasGlyphs(luax_tostring(L, i));
			else
				hasglyph = f->hasGlyph(font::luax_checkcodepoint(L, i));

			// The first miss decides: the result is true only if every argument was found.
			if (!hasglyph)
				break;
		}
	});

	luax_pushboolean(L, hasglyph);
	return 1;
}

int w_Font_setFallbacks(lua_State *L)
{
	Font *f = luax_checkfont(L, 1);
	std::vector<Font *> fallbacks;

	for (int i = 2; i <= lua_gettop(L); i++)
		fallbacks.push_back(luax_checkfont(L, i));

	luax_catchexcept(L, [&]() { f->setFallbacks(fallbacks); });
	return 0;
}

const luaL_Reg w_Font_functions[] =
{
	{"getHeight", w_Font_getHeight},
	{"getWidth", w_Font_getWidth},
	{"getWrap", w_Font_getWrap},
	{"setLineHeight", w_Font_setLineHeight},
	{"getLineHeight", w_Font_getLineHeight},
	{"setFilter", w_Font_setFilter},
	{"getFilter", w_Font_getFilter},
	{"getAscent", w_Font_getAscent},
	{"getDescent", w_Font_getDescent},
	{"getBaseline", w_Font_getBaseline},
	{"hasGlyphs", w_Font_hasGlyphs},
	{"setFallbacks", w_Font_setFallbacks},
	{nullptr, nullptr}
};

// No text or nil calls set() without arguments, and text alone is passed without a layout. A third
// argument is the wrap limit, which makes the align mode required too.
int w_Text_set(lua_State *L)
{
	Text *t = luax_checktext(L, 1);

	if (lua_isnoneornil(L, 2))
	{
		luax_catchexcept(L, [&]() { t->set(); });
		return 0;
	}

	std::vector<Font::ColoredString> newtext;
	luax_checkcoloredstring(L, 2, newtext);

	if (lua_isnoneornil(L, 3))
	{
		luax_catchexcept(L, [&]() { t->set(newtext); });
		return 0;
	}

	float wraplimit = (float) luaL_checknumber(L, 3);
	Font::AlignMode align = checkalign(L, 4);
	luax_catchexcept(L, [&]() { t->set(newtext, wraplimit, align); });
	return 0;
}

// Unlike in set, the wrap limit and align mode are required, and nil text raises an error.
int w_Text_setf(lua_State *L)
{
	Text *t = luax_checktext(L, 1);

	float wraplimit = (float) luaL_checknumber(L, 3);
	Font::AlignMode align = checkalign(L, 4);

	std::vector<Font::ColoredString> newtext;
	luax_checkcoloredstring(L, 2, newtext);

	luax_catchexcept(L, [&]() { t->set(newtext, wraplimit, align); });
	return 0;
}

int w_Text_add(lua_State *L)
{
	Text *t = luax_checktext(L, 1);

	std::vector<Font::ColoredString> text;
	luax_checkcoloredstring(L, 2, text);

	DrawTransform m = luax_opttransform(L, 3);

	int index = 0;
	luax_catchexcept(L, [&]() { index = t->add(text, m.x, m.y, m.angle, m.sx, m.sy, m.ox, m.oy, m.kx, m.ky); });
	// The first entry comes back as 1, which entryIndex turns into 0 again when Lua passes it to
	// getWidth or getHeight.
	lua_pushnumber(L, index + 1);
	return 1;
}

int w_Text_addf(lua_State *L)
{
	Text *t = luax_checktext(L, 1);

	std::vector<Font::ColoredString> text;
	luax_checkcoloredstring(L, 2, text);

	float wrap = (float) luaL_checknumber(L, 3);
	Font::AlignMode align = checkalign(L, 4);

	// The transform starts at 5, after the wrap limit and align mode; in w_Text_add it starts at
	// 3.
	DrawTransform m = luax_opttransform(L, 5);

	int index = 0;
	luax_catchexcept(L, [&]() {
		index = t->addf(text, wrap, align, m.x, m.y, m.angle, m.sx, m.sy, m.ox, m.oy, m.kx, m.ky);
	});
	lua_pushnumber(L, index + 1);
	return 1;
}

int w_Text_clear(lua_State *L)
{
	Text *t = luax_checktext(L, 1);
	luax_catchexcept(L, [&]() { t->clear(); });
	return 0;
}

int w_Text_setFont(lua_State *L)
{
	Text *t = luax_checktext(L, 1);
	Font *f = luax_checkfont(L, 2);
	luax_catchexcept(L, [&]() { t->setFont(f); });
	return 0;
}

int w_Text_getFont(lua_State *L)
{
	Text *t = luax_checktext(L, 1);
	luax_pushtype(L, TYPE_FONT, t->getFont());
	return 1;
}

// 1-based from Lua; 0 or less means the last entry.
int entryIndex(lua_State *L, int idx)
{
	// A missing argument counts as 0 and gives -1; 3 gives 2.
	int n = luax_toint(luaL_optnumber(L, idx, 0));
	return n > 0 ? n - 1 : -1;
}

int w_Text_getWidth(lua_State *L)
{
	Text *t = luax_checktext(L, 1);
	lua_pushnumber(L, t->getWidth(entryIndex(L, 2)));
	return 1;
}

int w_Text_getHeight(lua_State *L)
{
	Text *t = luax_checktext(L, 1);
	lua_pushnumber(L, t->getHeight(entryIndex(L, 2)));
	return 1;
}

int w_Text_getDimensions(lua_State *L)
{
	Text *t = luax_checktext(L, 1);
	int index = entryIndex(L, 2);
	lua_pushnumber(L, t->getWidth(index));
	lua_pushnumber(L, t->getHeight(index));
	return 2;
}

const luaL_Reg w_Text_functions[] =
{
	{"set", w_Text_set},
	{"setf", w_Text_setf},
	{"add", w_Text_add},
	{"addf", w_Text_addf},
	{"clear", w_Text_clear},
	{"setFont", w_Text_setFont},
	{"getFont", w_Text_getFont},
	{"getWidth", w_Text_getWidth},
	{"getHeight", w_Text_getHeight},
	{"getDimensions", w_Text_getDimensions},
	{nullptr, nullptr}
};

} // anonymous

int luaopen_font(lua_State *L)
{
	return luax_register_type(L, TYPE_FONT, "Font", w_Font_functions, nullptr);
}

int luaopen_text(lua_State *L)
{
	return luax_register_type(L, TYPE_TEXT, "Text", w_Text_functions, nullptr);
}

} // opengl
} // graphics
} // dido
