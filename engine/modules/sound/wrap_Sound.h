/*
 * Declares the sound module's Lua constructors and its C-linkage entry point.
 */
#pragma once

#include "common/runtime.h"
#include "Sound.h"
#include "wrap_Decoder.h"
#include "wrap_SoundData.h"

namespace dido
{
namespace sound
{

int w_newDecoder(lua_State *L);
int w_newSoundData(lua_State *L);

} // sound
} // dido

extern "C" int luaopen_dido_sound(lua_State *L);
