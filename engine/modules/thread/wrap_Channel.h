/*
 * Declares the channel argument check and the Channel type's registration.
 */
#pragma once

#include "common/runtime.h"
#include "Channel.h"

namespace dido
{
namespace thread
{

Channel *luax_checkchannel(lua_State *L, int idx);
int luaopen_channel(lua_State *L);

} // thread
} // dido
