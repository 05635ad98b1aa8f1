#pragma once

#include "common/runtime.h"
#include "JoystickModule.h"

namespace dido
{
namespace joystick
{

// Also the Joystick methods of the same names.
int w_getGamepadMapping(lua_State *L);
int w_Joystick_getConnectedIndex(lua_State *L);

} // joystick
} // dido

DIDO_EXPORT int luaopen_dido_joystick(lua_State *L);
