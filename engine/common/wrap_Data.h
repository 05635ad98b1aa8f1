#pragma once

#include "runtime.h"
#include "Data.h"

namespace dido
{

// Inherited by every Lua type derived from Data.
extern const luaL_Reg w_Data_functions[];

int w_Data_open(lua_State *L);

} // dido
