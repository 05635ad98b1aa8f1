// dido.graphics text: the current font (setNewFont, setFont, getFont) and
// immediate text (print, printf). Fonts and Text objects are made in
// wrap_GraphicsObjects.cpp; their methods are in wrap_Font.cpp.

#include "wrap_GraphicsInternal.h"
#include "wrap_Font.h"

#include <vector>

namespace dido
{
namespace graphics
{
namespace opengl
{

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

int w_print(lua_State *L)
{
	std::vector<Font::ColoredString> str;
	luax_checkcoloredstring(L, 1, str);

	float x = luax_optfloat(L, 2, 0.0f);
	float y = luax_optfloat(L, 3, 0.0f);
	float angle = luax_optfloat(L, 4, 0.0f);
	float sx = luax_optfloat(L, 5, 1.0f);
	float sy = luax_optfloat(L, 6, sx);
	float ox = luax_optfloat(L, 7, 0.0f);
	float oy = luax_optfloat(L, 8, 0.0f);
	float kx = luax_optfloat(L, 9, 0.0f);
	float ky = luax_optfloat(L, 10, 0.0f);

	luax_catchexcept(L, [&]() { instance()->print(str, x, y, angle, sx, sy, ox, oy, kx, ky); });
	return 0;
}

int w_printf(lua_State *L)
{
	std::vector<Font::ColoredString> str;
	luax_checkcoloredstring(L, 1, str);

	float x = luax_checkfloat(L, 2);
	float y = luax_checkfloat(L, 3);
	float wrap = luax_checkfloat(L, 4);

	Font::AlignMode align = Font::ALIGN_LEFT;
	if (!lua_isnoneornil(L, 5))
	{
		const char *astr = luaL_checkstring(L, 5);
		if (!Font::getConstant(astr, align))
			return luaL_error(L, "Incorrect alignment: %s", astr);
	}

	float angle = luax_optfloat(L, 6, 0.0f);
	float sx = luax_optfloat(L, 7, 1.0f);
	float sy = luax_optfloat(L, 8, sx);
	float ox = luax_optfloat(L, 9, 0.0f);
	float oy = luax_optfloat(L, 10, 0.0f);
	float kx = luax_optfloat(L, 11, 0.0f);
	float ky = luax_optfloat(L, 12, 0.0f);

	luax_catchexcept(L, [&]() { instance()->printf(str, x, y, wrap, align, angle, sx, sy, ox, oy, kx, ky); });
	return 0;
}

} // opengl
} // graphics
} // dido
