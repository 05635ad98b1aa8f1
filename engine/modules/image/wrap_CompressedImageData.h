/*
 * Declares the argument check, method table and opener that bind compressed image data to Lua.
 */
#pragma once

#include "common/runtime.h"
#include "CompressedImageData.h"

namespace dido
{
namespace image
{

CompressedImageData *luax_checkcompressedimagedata(lua_State *L, int idx);

extern const luaL_Reg w_CompressedImageData_functions[];

int luaopen_compressedimagedata(lua_State *L);

} // image
} // dido
