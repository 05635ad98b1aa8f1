/*
 * Declares the functions that create threads and find channels, and the module's opener.
 */
#pragma once

#include "common/runtime.h"
#include "ThreadModule.h"

namespace dido
{
namespace thread
{

int w_newThread(lua_State *L);
int w_newChannel(lua_State *L);
int w_getChannel(lua_State *L);

} // thread
} // dido

DIDO_EXPORT int luaopen_dido_thread(lua_State *L);
