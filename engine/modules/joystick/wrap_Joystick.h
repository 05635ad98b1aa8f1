/*
 * Lets other bindings check joystick arguments and register the joystick type.
 */
#pragma once

#include "common/runtime.h"
#include "Joystick.h"

namespace dido
{
namespace joystick
{

Joystick *luax_checkjoystick(lua_State *L, int idx);
int luaopen_joystick(lua_State *L);

} // joystick
} // dido
