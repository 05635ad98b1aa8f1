/*
 * Declares the SoundData argument check and type registration for other wrappers.
 */
#pragma once

#include "common/runtime.h"
#include "SoundData.h"

#include <climits>

namespace dido
{
namespace sound
{

SoundData *luax_checksounddata(lua_State *L, int idx);
int luaopen_sounddata(lua_State *L);

} // sound
} // dido
