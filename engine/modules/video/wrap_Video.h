/*
 * Declares the opener of the Lua video module, with C linkage.
 */
#pragma once

#include "common/runtime.h"
#include "Video.h"
#include "wrap_VideoStream.h"

extern "C" int luaopen_dido_video(lua_State *L);
