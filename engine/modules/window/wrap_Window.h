/*
 * Declares the entry point through which Lua loads the window module.
 */
#pragma once

#include "common/runtime.h"
#include "Window.h"

DIDO_EXPORT int luaopen_dido_window(lua_State *L);
