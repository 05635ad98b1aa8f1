#pragma once

// The nine numbers of a draw's transform as the drawing functions read them
// from Lua: x, y, angle, sx, sy (= sx), ox, oy, kx, ky.

#include "common/runtime.h"

namespace dido
{
namespace graphics
{

struct DrawTransform
{
	float x = 0.0f, y = 0.0f, angle = 0.0f, sx = 1.0f, sy = 1.0f, ox = 0.0f, oy = 0.0f, kx = 0.0f, ky = 0.0f;
};

// The numbers from idx on, absent or nil ones at their defaults; from skips
// the first ones (printf reads x and y apart and then angle on: from = 2).
// Most draws pass a position only: the values past the top cost no calls.
inline void luax_opttransform(lua_State *L, int idx, DrawTransform &t, int from = 0)
{
	int top = lua_gettop(L);
	float *values[9] = {&t.x, &t.y, &t.angle, &t.sx, &t.sy, &t.ox, &t.oy, &t.kx, &t.ky};
	for (int i = from; i < 9; i++, idx++)
	{
		// sy defaults to sx.
		float def = i == 4 ? t.sx : *values[i];
		*values[i] = idx <= top ? (float) luaL_optnumber(L, idx, def) : def;
	}
}

inline DrawTransform luax_opttransform(lua_State *L, int idx)
{
	DrawTransform t;
	luax_opttransform(L, idx, t);
	return t;
}

} // graphics
} // dido
