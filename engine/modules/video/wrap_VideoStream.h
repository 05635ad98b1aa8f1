#pragma once

#include "common/runtime.h"
#include "VideoStream.h"

namespace dido
{
namespace video
{

VideoStream *luax_checkvideostream(lua_State *L, int idx);
int luaopen_videostream(lua_State *L);

} // video
} // dido
