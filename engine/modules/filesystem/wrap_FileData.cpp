/*
 * Gives Lua scripts the FileData type; a method takes its object from argument 1 through the
 * checked conversion and pushes one string.
 */
#include "wrap_FileData.h"
#include "common/wrap_Data.h"

namespace dido
{
namespace filesystem
{

FileData *luax_checkfiledata(lua_State *L, int idx)
{
	return luax_checktype<FileData>(L, idx, TYPE_FILE_DATA);
}

namespace
{

int w_FileData_getFilename(lua_State *L)
{
	FileData *t = luax_checkfiledata(L, 1);
	luax_pushstring(L, t->getFilename());
	return 1;
}

int w_FileData_getExtension(lua_State *L)
{
	FileData *t = luax_checkfiledata(L, 1);
	luax_pushstring(L, t->getExtension());
	return 1;
}

} // anonymous

const luaL_Reg w_FileData_functions[] = {
	{"getFilename", w_FileData_getFilename},
	{"getExtension", w_FileData_getExtension},
	{nullptr, nullptr}
};

int luaopen_filedata(lua_State *L)
{
	// Both method tables are registered, so a FileData also answers to the methods of a plain
	// Data.
	return luax_register_type(L, TYPE_FILE_DATA, "FileData", w_Data_functions, w_FileData_functions, nullptr);
}

} // filesystem
} // dido
