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

// dido.graphics functions about canvases.
int w_newCanvas(lua_State *L);
int w_setCanvas(lua_State *L);
int w_getCanvas(lua_State *L);
int w_getCanvasFormats(lua_State *L);

} // opengl
} // graphics
} // dido
