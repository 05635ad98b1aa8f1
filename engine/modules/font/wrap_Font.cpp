/*
 * Exposes the font module's factories to Lua. The functions sort out their arguments by Lua type,
 * call the matching factory inside luax_catchexcept, because the factories can throw, and push the
 * one object it returns. Files and images made from arguments stay on the Lua stack until the
 * factory has returned. luaopen_dido_font creates the module and registers the functions and
 * types.
 */
#include "wrap_Font.h"
#include "common/StrongRef.h"
#include "common/intsize.h"
#include "modules/filesystem/wrap_Filesystem.h"
#include "modules/image/wrap_ImageData.h"

#include <vector>

namespace dido
{
namespace font
{

namespace
{

Font *instance(lua_State *L)
{
	return luax_liveinstance<Font>(L, Module::MODULE_FONT, "font");
}

TrueTypeRasterizer::Hinting checkHinting(lua_State *L, int idx)
{
	TrueTypeRasterizer::Hinting hinting = TrueTypeRasterizer::HINTING_NORMAL;
	// Absent or nil means normal hinting; an unknown name is an error, not a fallback.
	if (!lua_isnoneornil(L, idx))
	{
		const char *name = luaL_checkstring(L, idx);
		if (!TrueTypeRasterizer::getConstant(name, hinting))
			luaL_error(L, "Invalid TrueType font hinting mode: %s", name);
	}
	return hinting;
}

int optSize(lua_State *L, int idx)
{
	return luax_optintsize(L, idx, 12, "Invalid TrueType font size: %s");
}

// A FileData from a name, File or FileData, which then takes the argument's
// place on the Lua stack: the stack holds it, so a Lua error raised later in
// the call cannot leak it.
filesystem::FileData *anchoredFileData(lua_State *L, int idx)
{
	filesystem::FileData *data = filesystem::luax_getfiledata(L, idx);
	luax_pushnew(L, TYPE_FILE_DATA, data);
	lua_replace(L, idx);
	return data;
}

int pushRasterizer(lua_State *L, Rasterizer *r)
{
	luax_pushnew(L, TYPE_RASTERIZER, r);
	return 1;
}

bool canBecomeImageData(lua_State *L, int idx)
{
	return lua_type(L, idx) == LUA_TSTRING || luax_istype(L, idx, TYPE_FILE) || luax_istype(L, idx, TYPE_FILE_DATA);
}

} // anonymous

int w_newRasterizer(lua_State *L)
{
	// A number in either of the first two places is taken as a TrueType size, and no arguments at
	// all mean the built-in font. lua_type, unlike lua_isnumber, does not take the string "12" for
	// a number, so it still counts as a file name.
	if (lua_gettop(L) == 0 || lua_type(L, 1) == LUA_TNUMBER || lua_type(L, 2) == LUA_TNUMBER)
		return w_newTrueTypeRasterizer(L);

	// A lone file has its format detected by the module; a second argument that is not a number
	// means BMFont pages.
	if (lua_isnoneornil(L, 2))
	{
		Font *module = instance(L);
		filesystem::FileData *data = anchoredFileData(L, 1);
		Rasterizer *r = nullptr;
		luax_catchexcept(L, [&]() { r = module->newRasterizer(data); });
		return pushRasterizer(L, r);
	}

	return w_newBMFontRasterizer(L);
}

int w_newTrueTypeRasterizer(lua_State *L)
{
	Font *module = instance(L);
	Rasterizer *r = nullptr;

	// Without font data the arguments move down one place: (18, "mono") here matches (data, 18,
	// "mono") below.
	if (lua_isnoneornil(L, 1) || lua_type(L, 1) == LUA_TNUMBER)
	{
		int size = optSize(L, 1);
		TrueTypeRasterizer::Hinting hinting = checkHinting(L, 2);
		luax_catchexcept(L, [&]() { r = module->newTrueTypeRasterizer(size, hinting); });
		return pushRasterizer(L, r);
	}

	// Any Data serves as it stands; the Lua stack holds it for the call.
	Data *data = luax_totype<Data>(L, 1, TYPE_DATA);
	// Whatever is not yet a Data, such as a file name, is read into a FileData first.
	if (data == nullptr)
		data = anchoredFileData(L, 1);

	int size = optSize(L, 2);
	TrueTypeRasterizer::Hinting hinting = checkHinting(L, 3);
	luax_catchexcept(L, [&]() { r = module->newTrueTypeRasterizer(data, size, hinting); });
	return pushRasterizer(L, r);
}

int w_newBMFontRasterizer(lua_State *L)
{
	Font *module = instance(L);
	filesystem::FileData *descriptor = anchoredFileData(L, 1);

	// Pages stay on the Lua stack, which holds them for the call.
	std::vector<image::ImageData *> pages;
	auto collect = [&](int idx) {
		if (canBecomeImageData(L, idx))
			luax_convobj(L, idx, "image", "newImageData");
		pages.push_back(image::luax_checkimagedata(L, idx));
	};

	if (lua_istable(L, 2))
	{
		int count = (int) lua_objlen(L, 2);
		for (int i = 1; i <= count; i++)
		{
			// Each page keeps its stack slot until the call ends, so the stack must grow with the
			// table: Lua promises a C function only 20 free slots on entry.
			luaL_checkstack(L, 2, "too many pages");
			lua_rawgeti(L, 2, i);
			collect(lua_gettop(L));
		}
	}
	else
	{
		// With the descriptor alone, last is 1 and pages stays empty.
		int last = lua_gettop(L);
		for (int i = 2; i <= last; i++)
			collect(i);
	}

	Rasterizer *r = nullptr;
	luax_catchexcept(L, [&]() { r = module->newBMFontRasterizer(descriptor, pages); });
	return pushRasterizer(L, r);
}

int w_newImageRasterizer(lua_State *L)
{
	Font *module = instance(L);

	if (canBecomeImageData(L, 1))
		luax_convobj(L, 1, "image", "newImageData");

	image::ImageData *data = image::luax_checkimagedata(L, 1);
	std::string glyphs = luax_checkstring(L, 2);
	int extraSpacing = lua_isnoneornil(L, 3) ? 0 : luax_checkint(L, 3);

	Rasterizer *r = nullptr;
	luax_catchexcept(L, [&]() { r = module->newImageRasterizer(data, glyphs, extraSpacing); });
	return pushRasterizer(L, r);
}

int w_newGlyphData(lua_State *L)
{
	Font *module = instance(L);
	Rasterizer *r = luax_checkrasterizer(L, 1);
	GlyphData *g = nullptr;

	// The number 65 is a code point, the letter A; the string "65" is text, whose first code point
	// is the digit 6.
	if (lua_type(L, 2) == LUA_TSTRING)
	{
		std::string glyph = luax_checkstring(L, 2);
		luax_catchexcept(L, [&]() { g = module->newGlyphData(r, glyph); });
	}
	else
	{
		uint32_t glyph = luax_checkcodepoint(L, 2);
		luax_catchexcept(L, [&]() { g = module->newGlyphData(r, glyph); });
	}

	luax_pushnew(L, TYPE_GLYPH_DATA, g);
	return 1;
}

namespace
{

const luaL_Reg functions[] =
{
	{"newRasterizer", w_newRasterizer},
	{"newTrueTypeRasterizer", w_newTrueTypeRasterizer},
	{"newBMFontRasterizer", w_newBMFontRasterizer},
	{"newImageRasterizer", w_newImageRasterizer},
	{"newGlyphData", w_newGlyphData},
	{nullptr, nullptr}
};

const lua_CFunction types[] =
{
	luaopen_glyphdata,
	luaopen_rasterizer,
	nullptr
};

} // anonymous

} // font
} // dido

using namespace dido;

DIDO_EXPORT int luaopen_dido_font(lua_State *L)
{
	Module *instance = luax_instantiate(L, Module::MODULE_FONT, font::Font::create);

	// The null entries at their ends mark where the functions and types tables stop.
	WrappedModule w = {instance, "font", TYPE_FONT_MODULE, font::functions, font::types};

	return luax_register_module(L, w);
}
