/*
 * Declares the Bezier curve argument check and type registration for Lua.
 */
#pragma once

#include "BezierCurve.h"
#include "common/runtime.h"

namespace dido
{
namespace math
{

BezierCurve *luax_checkbeziercurve(lua_State *L, int idx);
int luaopen_beziercurve(lua_State *L);

} // math
} // dido
