/*
 * Declares the Shader argument check and the registration function for Lua.
 */
#pragma once

#include "Shader.h"
#include "common/runtime.h"

namespace dido
{
namespace graphics
{
namespace opengl
{

Shader *luax_checkshader(lua_State *L, int idx);
int luaopen_shader(lua_State *L);

} // opengl
} // graphics
} // dido
