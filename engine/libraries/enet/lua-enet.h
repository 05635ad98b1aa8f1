#pragma once

#include "common/config.h"

struct lua_State;

// The enet module: ENet hosts, peers and events for Lua. Sets the global enet.
DIDO_EXPORT int luaopen_enet(lua_State *L);
