#pragma once

#include "common/runtime.h"
#include "File.h"
#include "DroppedFile.h"

#include <cstdint>

namespace dido
{
namespace filesystem
{

File *luax_checkfile(lua_State *L, int idx);
DroppedFile *luax_checkdroppedfile(lua_State *L, int idx);

// A size argument truncated to an integer; out of range saturates (a huge
// size means everything), NaN becomes an invalid negative size.
int64_t luax_tosize(lua_Number n);

// The size argument at idx for writing from length bytes: the length when
// absent, and never more than it (math.huge included); negative and NaN sizes
// stay negative for the write to refuse.
int64_t luax_checkwritesize(lua_State *L, int idx, uint64_t length);

// One line per call; the iterator of File:lines and dido.filesystem.lines.
int w_File_lines_i(lua_State *L);

// Pushes that iterator over the File at idx, from its start. closeAtEnd: the
// file is closed when the lines run out (else it stays open where it is).
void luax_pushlineiterator(lua_State *L, int idx, bool closeAtEnd);

int luaopen_file(lua_State *L);
int luaopen_droppedfile(lua_State *L);

// For File and DroppedFile alike.
extern const luaL_Reg w_File_functions[];

} // filesystem
} // dido
