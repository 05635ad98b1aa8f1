/*
 * Declares the argument check, method table and registration for Lua glyph data.
 */
#pragma once

#include "common/runtime.h"
#include "GlyphData.h"

namespace dido
{
namespace font
{

GlyphData *luax_checkglyphdata(lua_State *L, int idx);

extern const luaL_Reg w_GlyphData_functions[];

int luaopen_glyphdata(lua_State *L);

} // font
} // dido
