#pragma once

#include "common/runtime.h"
#include "Touch.h"

namespace dido
{
namespace touch
{

// The touch id at idx: a light userdata, as the events and getTouches give it.
int64_t luax_checktouchid(lua_State *L, int idx);

} // touch
} // dido

DIDO_EXPORT int luaopen_dido_touch(lua_State *L);
