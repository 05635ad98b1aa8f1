#pragma once

#include "common/config.h"

struct lua_State;

// The UTF-8 functions of Lua 5.3 for Lua 5.1 states; returns the utf8 table.
DIDO_EXPORT int luaopen_luautf8(lua_State *L);
