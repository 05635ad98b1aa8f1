/*
 * Declares the exported function that loads the math module into Lua.
 */
#pragma once

#include "common/runtime.h"
#include "common/config.h"

DIDO_EXPORT int luaopen_dido_math(lua_State *L);
