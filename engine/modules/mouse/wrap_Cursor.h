/*
 * Lets other bindings check cursor arguments and register the cursor type.
 */
#pragma once

#include "common/runtime.h"
#include "Cursor.h"

namespace dido
{
namespace mouse
{

Cursor *luax_checkcursor(lua_State *L, int idx);
int luaopen_cursor(lua_State *L);

} // mouse
} // dido
