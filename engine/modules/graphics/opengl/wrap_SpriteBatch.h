/*
 * Declares the SpriteBatch argument check and the registration function for Lua.
 */
#pragma once

#include "SpriteBatch.h"
#include "common/runtime.h"

namespace dido
{
namespace graphics
{
namespace opengl
{

SpriteBatch *luax_checkspritebatch(lua_State *L, int idx);
int luaopen_spritebatch(lua_State *L);

} // opengl
} // graphics
} // dido
