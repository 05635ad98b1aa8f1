/*
 * Declares the Lua entry points of the image module and pulls in both data types' wrappers.
 */
#pragma once

#include "common/runtime.h"
#include "Image.h"
#include "wrap_ImageData.h"
#include "wrap_CompressedImageData.h"

namespace dido
{
namespace image
{

int w_newImageData(lua_State *L);
int w_newCompressedData(lua_State *L);
int w_isCompressed(lua_State *L);

} // image
} // dido

extern "C" int luaopen_dido_image(lua_State *L);
