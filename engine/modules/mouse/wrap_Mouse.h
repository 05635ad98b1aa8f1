/*
 * Declares the entry point that loads dido.mouse into Lua.
 */
#pragma once

#include "common/runtime.h"
#include "Mouse.h"

DIDO_EXPORT int luaopen_dido_mouse(lua_State *L);
