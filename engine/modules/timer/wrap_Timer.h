/*
 * Declares the timer's Lua functions, which return their number of Lua results, and the module's
 * opener.
 */
#pragma once

#include "common/runtime.h"

namespace dido
{
namespace timer
{

int w_step(lua_State *L);
int w_getDelta(lua_State *L);
int w_getFPS(lua_State *L);
int w_getAverageDelta(lua_State *L);
int w_sleep(lua_State *L);
int w_getTime(lua_State *L);

} // timer
} // dido

DIDO_EXPORT int luaopen_dido_timer(lua_State *L);
