/*
 * Declares the Image argument check and the registration of its Lua type.
 */
#pragma once

#include "Image.h"
#include "common/runtime.h"

namespace dido
{
namespace graphics
{
namespace opengl
{

Image *luax_checkimage(lua_State *L, int idx);
int luaopen_image(lua_State *L);

} // opengl
} // graphics
} // dido
