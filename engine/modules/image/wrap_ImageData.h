/*
 * Declares the argument check, method table and opener that bind image data to Lua.
 */
#pragma once

#include "common/runtime.h"
#include "ImageData.h"

#include <climits>
#include <cmath>

namespace dido
{
namespace image
{

ImageData *luax_checkimagedata(lua_State *L, int idx);

extern const luaL_Reg w_ImageData_functions[];

int luaopen_imagedata(lua_State *L);

} // image
} // dido
