/*
 * Declares the Lua binding of Source: argument check, function table and opener.
 */
#pragma once

#include "common/runtime.h"
#include "Source.h"

namespace dido
{
namespace audio
{

Source *luax_checksource(lua_State *L, int idx);
extern const luaL_Reg w_Source_functions[];
int luaopen_source(lua_State *L);

} // audio
} // dido
