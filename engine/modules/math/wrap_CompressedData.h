/*
 * Declares the compressed data argument check and type registration for Lua.
 */
#pragma once

#include "CompressedData.h"
#include "common/runtime.h"

namespace dido
{
namespace math
{

CompressedData *luax_checkcompresseddata(lua_State *L, int idx);
int luaopen_compresseddata(lua_State *L);

} // math
} // dido
