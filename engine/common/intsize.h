#pragma once

// Size and count arguments: Lua numbers that must be ints once truncated.

#include "runtime.h"

#include <climits>
#include <cstdio>

namespace dido
{

[[noreturn]] __attribute__((cold, noinline)) inline void luax_intsizeerror(lua_State *L, lua_Number n, const char *fmt)
{
	char text[64];
	snprintf(text, sizeof(text), LUA_NUMBER_FMT, n);
	luaL_error(L, fmt, text);
	__builtin_unreachable();
}

// The number at idx truncated toward zero, for a size or a count. A number
// no int holds (NaN, infinities, past either end) is refused with the Lua
// error fmt, a message whose one %s, if any, is the number as Lua writes it;
// clamped, it would ask for some other size.
inline int luax_checkintsize(lua_State *L, int idx, const char *fmt)
{
	lua_Number n = luaL_checknumber(L, idx);
	if (!(n > (lua_Number) INT_MIN - 1.0 && n < (lua_Number) INT_MAX + 1.0))
		luax_intsizeerror(L, n, fmt);
	return (int) n;
}

// The same, with def for none or nil.
inline int luax_optintsize(lua_State *L, int idx, int def, const char *fmt)
{
	return lua_isnoneornil(L, idx) ? def : luax_checkintsize(L, idx, fmt);
}

} // dido
