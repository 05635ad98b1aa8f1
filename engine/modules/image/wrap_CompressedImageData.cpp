/*
 * Exposes compressed image data to Lua as methods of a registered type. A method checks the object
 * at argument 1 first; the size getters then read an optional level and query the object inside
 * luax_catchexcept before they push anything. luaopen_compressedimagedata ties these methods and
 * the shared Data functions to the type.
 */
#include "wrap_CompressedImageData.h"
#include "wrap_ImageData.h"
#include "common/wrap_Data.h"

namespace dido
{
namespace image
{

namespace
{

// Lua's levels are 1-based; the engine's message names the level the script gave.
int checkLevel(lua_State *L, int idx)
{
	// An absent or nil level counts as 1, so no argument gives 0 and a script's 3 gives 2. A
	// script's 0 gives -1, which is passed on: no range check happens here.
	int level = luax_toint(luaL_optnumber(L, idx, 1));
	if (level == INT_MIN)
		level++; // so level - 1 stays an int
	return level - 1;
}

int w_CompressedImageData_getWidth(lua_State *L)
{
	CompressedImageData *t = luax_checkcompressedimagedata(L, 1);
	int level = checkLevel(L, 2);
	int w = 0;
	luax_catchexcept(L, [&]() { w = t->getWidth(level); });
	lua_pushinteger(L, w);
	return 1;
}

int w_CompressedImageData_getHeight(lua_State *L)
{
	CompressedImageData *t = luax_checkcompressedimagedata(L, 1);
	int level = checkLevel(L, 2);
	int h = 0;
	luax_catchexcept(L, [&]() { h = t->getHeight(level); });
	lua_pushinteger(L, h);
	return 1;
}

int w_CompressedImageData_getDimensions(lua_State *L)
{
	CompressedImageData *t = luax_checkcompressedimagedata(L, 1);
	int level = checkLevel(L, 2);
	int w = 0, h = 0;
	// Both sizes are read in one guarded call, so neither is pushed unless both reads succeed.
	luax_catchexcept(L, [&]() {
		w = t->getWidth(level);
		h = t->getHeight(level);
	});
	lua_pushinteger(L, w);
	lua_pushinteger(L, h);
	return 2;
}

int w_CompressedImageData_getMipmapCount(lua_State *L)
{
	CompressedImageData *t = luax_checkcompressedimagedata(L, 1);
	lua_pushinteger(L, t->getMipmapCount());
	return 1;
}

int w_CompressedImageData_getFormat(lua_State *L)
{
	CompressedImageData *t = luax_checkcompressedimagedata(L, 1);
	// The lookup's result is ignored; the preset text is what gets pushed if the lookup leaves
	// name alone.
	const char *name = "unknown";
	CompressedImageData::getConstant(t->getFormat(), name);
	lua_pushstring(L, name);
	return 1;
}

} // anonymous

CompressedImageData *luax_checkcompressedimagedata(lua_State *L, int idx)
{
	return luax_checktype<CompressedImageData>(L, idx, TYPE_COMPRESSED_IMAGE_DATA);
}

const luaL_Reg w_CompressedImageData_functions[] =
{
	{"getWidth", w_CompressedImageData_getWidth},
	{"getHeight", w_CompressedImageData_getHeight},
	{"getDimensions", w_CompressedImageData_getDimensions},
	{"getMipmapCount", w_CompressedImageData_getMipmapCount},
	{"getFormat", w_CompressedImageData_getFormat},
	{nullptr, nullptr}
};

int luaopen_compressedimagedata(lua_State *L)
{
	return luax_register_type(L, TYPE_COMPRESSED_IMAGE_DATA, "CompressedImageData", w_Data_functions,
		w_CompressedImageData_functions, nullptr);
}

} // image
} // dido
