/*
 * Declares the audio module's entry point with C linkage, so that its name stays unmangled for
 * Lua's loader.
 */
#pragma once

#include "common/runtime.h"
#include "Audio.h"
#include "wrap_Source.h"

extern "C" int luaopen_dido_audio(lua_State *L);
