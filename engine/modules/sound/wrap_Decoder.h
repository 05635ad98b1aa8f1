/*
 * Declares the Decoder argument check and type registration for other wrappers.
 */
#pragma once

#include "common/runtime.h"
#include "Decoder.h"

namespace dido
{
namespace sound
{

Decoder *luax_checkdecoder(lua_State *L, int idx);
int luaopen_decoder(lua_State *L);

} // sound
} // dido
