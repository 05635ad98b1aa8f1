#pragma once

#include "common/runtime.h"
#include "ImageData.h"

#include <climits>
#include <cmath>

namespace dido
{
namespace image
{

// A Lua number as an int, truncated toward zero; out-of-range values
// saturate and NaN reads as 0, so no conversion is undefined.
inline int luax_toint(lua_Number n)
{
	if (n != n)
		return 0;
	if (n >= (lua_Number) INT_MAX)
		return INT_MAX;
	if (n <= (lua_Number) INT_MIN)
		return INT_MIN;
	return (int) n;
}

inline int luax_checkint(lua_State *L, int idx)
{
	return luax_toint(luaL_checknumber(L, idx));
}

inline int luax_optint(lua_State *L, int idx, int def)
{
	return lua_isnoneornil(L, idx) ? def : luax_checkint(L, idx);
}

ImageData *luax_checkimagedata(lua_State *L, int idx);

extern const luaL_Reg w_ImageData_functions[];

int luaopen_imagedata(lua_State *L);

} // image
} // dido
