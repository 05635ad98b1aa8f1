/*
 * Declares the Lua argument check and the type opener for Canvas.
 */
#pragma once

#include "Canvas.h"
#include "common/runtime.h"

namespace dido
{
namespace graphics
{
namespace opengl
{

Canvas *luax_checkcanvas(lua_State *L, int idx);
int luaopen_canvas(lua_State *L);

} // opengl
} // graphics
} // dido
