#pragma once

#include "common/runtime.h"
#include "SoundData.h"

#include <climits>

namespace dido
{
namespace sound
{

// A Lua number as an int, truncated toward zero; out-of-range values
// saturate and NaN reads as 0, so no conversion is undefined.
inline int luax_checkint(lua_State *L, int idx)
{
	lua_Number n = luaL_checknumber(L, idx);
	if (n != n)
		return 0;
	if (n >= (lua_Number) INT_MAX)
		return INT_MAX;
	if (n <= (lua_Number) INT_MIN)
		return INT_MIN;
	return (int) n;
}

inline int luax_optint(lua_State *L, int idx, int def)
{
	return lua_isnoneornil(L, idx) ? def : luax_checkint(L, idx);
}

SoundData *luax_checksounddata(lua_State *L, int idx);
int luaopen_sounddata(lua_State *L);

} // sound
} // dido
