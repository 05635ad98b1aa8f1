#pragma once

#include "common/runtime.h"
#include "File.h"
#include "DroppedFile.h"

namespace dido
{
namespace filesystem
{

File *luax_checkfile(lua_State *L, int idx);
DroppedFile *luax_checkdroppedfile(lua_State *L, int idx);

// One line per call; the iterator of File:lines and dido.filesystem.lines.
int w_File_lines_i(lua_State *L);

int luaopen_file(lua_State *L);
int luaopen_droppedfile(lua_State *L);

// For File and DroppedFile alike.
extern const luaL_Reg w_File_functions[];

} // filesystem
} // dido
