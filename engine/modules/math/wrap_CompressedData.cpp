/*
 * Gives Lua access to compressed data: the generic data methods plus a query for the format, which
 * is returned as its name.
 */
#include "wrap_CompressedData.h"
#include "common/wrap_Data.h"

namespace dido
{
namespace math
{

CompressedData *luax_checkcompresseddata(lua_State *L, int idx)
{
	return luax_checktype<CompressedData>(L, idx, TYPE_COMPRESSED_DATA);
}

int w_CompressedData_getFormat(lua_State *L)
{
	CompressedData *t = luax_checkcompresseddata(L, 1);
	const char *name = nullptr;
	// Not every format value need have a name, so a failed lookup becomes a Lua error.
	if (!Compressor::getConstant(t->getFormat(), name))
		return luaL_error(L, "Unknown compressed data format.");
	lua_pushstring(L, name);
	return 1;
}

static const luaL_Reg w_CompressedData_functions[] =
{
	{ "getFormat", w_CompressedData_getFormat },
	{ nullptr, nullptr }
};

int luaopen_compresseddata(lua_State *L)
{
	// Two method tables are passed, ended by nullptr.
	return luax_register_type(L, TYPE_COMPRESSED_DATA, "CompressedData", w_Data_functions, w_CompressedData_functions, nullptr);
}

} // math
} // dido
