/*
 * Declares the Video argument check and the registration function for Lua.
 */
#pragma once

#include "Video.h"
#include "common/runtime.h"

namespace dido
{
namespace graphics
{
namespace opengl
{

Video *luax_checkvideo(lua_State *L, int idx);
int luaopen_video(lua_State *L);

} // opengl
} // graphics
} // dido
