#pragma once

#include "common/runtime.h"
#include "VideoStream.h"

namespace dido
{
namespace video
{

VideoStream *luax_checkvideostream(lua_State *L, int idx);

// The Source a Video drawable is shown with (its getSource and _setSource).
// The drawable keeps it as a plain object: that it is a Source is known here.
// Sets the link to the Source at idx, or clears it for nil or none; anything
// else raises the type error.
void luax_setvideosource(lua_State *L, int idx, StrongRef<Object> &link);
// Pushes the linked Source, or nil.
void luax_pushvideosource(lua_State *L, Object *link);
int luaopen_videostream(lua_State *L);

} // video
} // dido
