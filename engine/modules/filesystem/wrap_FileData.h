/*
 * Declares the Lua binding of FileData: argument check, registration and method table.
 */
#pragma once

#include "common/runtime.h"
#include "FileData.h"

namespace dido
{
namespace filesystem
{

FileData *luax_checkfiledata(lua_State *L, int idx);
int luaopen_filedata(lua_State *L);

extern const luaL_Reg w_FileData_functions[];

} // filesystem
} // dido
