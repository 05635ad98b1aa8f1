// dido.graphics text: the current font (setNewFont, setFont, getFont) and
// immediate text (print, printf). Fonts and Text objects are made in
// wrap_GraphicsObjects.cpp; their methods are in wrap_Font.cpp.

#include "wrap_GraphicsInternal.h"
#include "wrap_Font.h"
#include "modules/graphics/wrap_Transform.h"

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

namespace
{

// The pieces of the text being printed, kept from call to call (drawing
// belongs to the main thread) so that a print allocates nothing for them.
std::vector<Font::ColoredString> &printedText()
{
	static std::vector<Font::ColoredString> *text = new std::vector<Font::ColoredString>;
	return *text;
}

} // anonymous

int w_print(lua_State *L)
{
	std::vector<Font::ColoredString> &str = printedText();
	luax_checkcoloredstring(L, 1, str);

	DrawTransform t = luax_opttransform(L, 2);

	luax_catchexcept(L, [&]() { instance()->print(str, t.x, t.y, t.angle, t.sx, t.sy, t.ox, t.oy, t.kx, t.ky); });
	return 0;
}

int w_printf(lua_State *L)
{
	std::vector<Font::ColoredString> &str = printedText();
	luax_checkcoloredstring(L, 1, str);

	DrawTransform t;
	t.x = luax_checkfloat(L, 2);
	t.y = luax_checkfloat(L, 3);
	float wrap = luax_checkfloat(L, 4);

	Font::AlignMode align = Font::ALIGN_LEFT;
	if (!lua_isnoneornil(L, 5))
	{
		const char *astr = luaL_checkstring(L, 5);
		if (!Font::getConstant(astr, align))
			return luaL_error(L, "Incorrect alignment: %s", astr);
	}

	luax_opttransform(L, 6, t, 2);

	luax_catchexcept(L, [&]() {
		instance()->printf(str, t.x, t.y, wrap, align, t.angle, t.sx, t.sy, t.ox, t.oy, t.kx, t.ky);
	});
	return 0;
}

} // opengl
} // graphics
} // dido
