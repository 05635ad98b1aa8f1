/*
 * Declares the Lua functions that create rasterizers and glyph data, and the C-linkage opener by
 * which Lua loads dido.font.
 */
#pragma once

#include "common/runtime.h"
#include "Font.h"
#include "wrap_Rasterizer.h"
#include "wrap_GlyphData.h"

namespace dido
{
namespace font
{

int w_newRasterizer(lua_State *L);
int w_newTrueTypeRasterizer(lua_State *L);
int w_newBMFontRasterizer(lua_State *L);
int w_newImageRasterizer(lua_State *L);
int w_newGlyphData(lua_State *L);

} // font
} // dido

extern "C" int luaopen_dido_font(lua_State *L);
