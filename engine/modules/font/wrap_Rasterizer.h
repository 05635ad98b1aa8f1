#pragma once

#include "common/runtime.h"
#include "Rasterizer.h"

namespace dido
{
namespace font
{

Rasterizer *luax_checkrasterizer(lua_State *L, int idx);

// A glyph argument given as a number: truncated toward zero to an unsigned
// code point, with no undefined conversion for any Lua number.
uint32_t luax_checkcodepoint(lua_State *L, int idx);

extern const luaL_Reg w_Rasterizer_functions[];

int luaopen_rasterizer(lua_State *L);

} // font
} // dido
