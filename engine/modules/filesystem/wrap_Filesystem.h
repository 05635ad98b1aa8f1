#pragma once

#include "common/runtime.h"
#include "common/config.h"
#include "Filesystem.h"
#include "File.h"
#include "FileData.h"

namespace dido
{
namespace filesystem
{

// True for a file name (a number counts), a File or a FileData.
bool luax_cangetfiledata(lua_State *L, int idx);

// A FileData from a file name, File or FileData at idx; the caller owns it
// and releases it. A read failure is raised as a Lua error.
FileData *luax_getfiledata(lua_State *L, int idx);

// For a name, a new closed File the caller must release; otherwise the File
// (or DroppedFile) at idx with no reference added.
File *luax_getfile(lua_State *L, int idx);

// Package searchers: Lua modules in the game, native libraries beside it.
int loader(lua_State *L);
int extloader(lua_State *L);

} // filesystem
} // dido

DIDO_EXPORT int luaopen_dido_filesystem(lua_State *L);
