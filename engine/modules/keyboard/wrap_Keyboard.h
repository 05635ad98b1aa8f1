/*
 * Declares the entry point through which Lua loads the keyboard module.
 */
#pragma once

#include "common/runtime.h"
#include "Keyboard.h"

DIDO_EXPORT int luaopen_dido_keyboard(lua_State *L);
