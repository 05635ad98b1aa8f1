/*
 * Declares the thread argument check and the Thread type's registration.
 */
#pragma once

#include "common/runtime.h"
#include "LuaThread.h"

namespace dido
{
namespace thread
{

LuaThread *luax_checkthread(lua_State *L, int idx);
int luaopen_thread(lua_State *L);

} // thread
} // dido
