/*
 * Declares the system module's Lua functions, which return their number of Lua results, and the
 * opener that registers them.
 */
#pragma once

#include "common/runtime.h"

namespace dido
{
namespace system
{

int w_getOS(lua_State *L);
int w_getProcessorCount(lua_State *L);
int w_setClipboardText(lua_State *L);
int w_getClipboardText(lua_State *L);
int w_getPowerInfo(lua_State *L);
int w_openURL(lua_State *L);
int w_vibrate(lua_State *L);

} // system
} // dido

DIDO_EXPORT int luaopen_dido_system(lua_State *L);
