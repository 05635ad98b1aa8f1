#pragma once

#include "Font.h"
#include "Text.h"
#include "common/runtime.h"

#include <vector>

namespace dido
{
namespace graphics
{
namespace opengl
{

Font *luax_checkfont(lua_State *L, int idx);
Text *luax_checktext(lua_State *L, int idx);

// A string, or a table of strings and colour tables {r, g, b[, a]}.
void luax_checkcoloredstring(lua_State *L, int idx, std::vector<Font::ColoredString> &strings);

int luaopen_font(lua_State *L);
int luaopen_text(lua_State *L);

} // opengl
} // graphics
} // dido
