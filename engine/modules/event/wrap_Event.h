/*
 * Declares the Lua-callable event functions and the entry point that registers them as a module.
 */
#pragma once

#include "common/runtime.h"

namespace dido
{
namespace event
{

int w_pump(lua_State *L);
int w_poll(lua_State *L);
int w_wait(lua_State *L);
int w_push(lua_State *L);
int w_clear(lua_State *L);
int w_quit(lua_State *L);

} // event
} // dido

DIDO_EXPORT int luaopen_dido_event(lua_State *L);
