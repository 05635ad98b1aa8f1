/*
 * Builds a table of UTF-8 functions for Lua 5.1 that work on byte positions in ordinary Lua
 * strings. Position arguments pass through posrelat, which resolves negative ones, and are then
 * used as zero-based offsets; positions handed back are one-based again. Text is read through
 * decode, which refuses malformed sequences, and written through encode. No state is kept here
 * between calls: a loop over codes carries its place in the control value that Lua passes back to
 * iter_aux.
 */
#include "luautf8.h"

#include <lua.hpp>

#include <climits>
#include <cstdint>
#include <cstring>

namespace
{

const uint32_t MAXUNICODE = 0x10FFFF;

bool iscont(const char *p)
{
	return (*p & 0xC0) == 0x80;
}

// A negative position counts from the end; one beyond the start becomes 0.
lua_Integer posrelat(lua_Integer pos, size_t len)
{
	if (pos >= 0)
		return pos;
	// Negating as size_t keeps the lowest integer from overflowing. With len 5, -5 gives 1 and -6
	// gives 0.
	if ((size_t) 0 - (size_t) pos > len)
		return 0;
	return (lua_Integer) len + pos + 1;
}

// Decodes the sequence at s; null when it is not valid UTF-8. Reading stops
// at the first byte that is not a continuation byte, so the terminating NUL
// of a Lua string bounds every read.
const char *decode(const char *o, uint32_t *val)
{
	// Largest value a shorter sequence could hold, indexed by the number of continuation bytes, so
	// overlong forms are refused. Entry 0 exceeds anything a lone continuation byte yields, which
	// refuses it as a start.
	static const uint32_t limits[] = {0xFF, 0x7F, 0x7FF, 0xFFFF};
	const unsigned char *s = (const unsigned char *) o;
	uint32_t c = s[0];
	uint32_t res = 0;
	if (c < 0x80)
		res = c;
	else
	{
		int count = 0;
		for (; c & 0x40; c <<= 1)
		{
			uint32_t cc = s[++count];
			if ((cc & 0xC0) != 0x80)
				return nullptr;
			res = (res << 6) | (cc & 0x3F);
		}
		// Must precede the lookup in limits, which ends at three continuation bytes.
		if (count > 3)
			return nullptr;
		// The loop has already shifted c left count times, so count * 5 more puts its payload
		// above the count * 6 bits gathered. For C3 A9, c is 0x186 and res 0x29: 0x06 << 5 gives
		// 0xC0, making 0xE9.
		res |= (c & 0x7F) << (count * 5);
		if (res > MAXUNICODE || res <= limits[count])
			return nullptr;
		s += count;
	}
	if (val != nullptr)
		*val = res;
	return (const char *) s + 1;
}

int utflen(lua_State *L)
{
	size_t len;
	const char *s = luaL_checklstring(L, 1, &len);
	lua_Integer posi = posrelat(luaL_optinteger(L, 2, 1), len);
	lua_Integer posj = posrelat(luaL_optinteger(L, 3, -1), len);
	luaL_argcheck(L, 1 <= posi && --posi <= (lua_Integer) len, 2, "initial position out of string");
	luaL_argcheck(L, --posj < (lua_Integer) len, 3, "final position out of string");

	lua_Integer n = 0;
	// posj limits only where a character starts; the last one may run past it.
	while (posi <= posj)
	{
		const char *next = decode(s + posi, nullptr);
		if (next == nullptr)
		{
			lua_pushnil(L);
			lua_pushinteger(L, posi + 1);
			return 2;
		}
		posi = next - s;
		n++;
	}
	lua_pushinteger(L, n);
	return 1;
}

int codepoint(lua_State *L)
{
	size_t len;
	const char *s = luaL_checklstring(L, 1, &len);
	lua_Integer posi = posrelat(luaL_optinteger(L, 2, 1), len);
	lua_Integer pose = posrelat(luaL_optinteger(L, 3, posi), len);
	luaL_argcheck(L, posi >= 1, 2, "out of range");
	luaL_argcheck(L, pose <= (lua_Integer) len, 3, "out of range");
	if (posi > pose)
		return 0;
	if (pose - posi >= INT_MAX)
		return luaL_error(L, "string slice too long");

	// Bytes in the slice, an upper bound on the characters pushed.
	int n = (int) (pose - posi) + 1;
	// luaL_checkstack would wrap the text in "stack overflow (...)".
	if (!lua_checkstack(L, n))
		return luaL_error(L, "string slice too long");
	n = 0;
	const char *se = s + pose;
	for (s += posi - 1; s < se;)
	{
		uint32_t code;
		s = decode(s, &code);
		if (s == nullptr)
			return luaL_error(L, "invalid UTF-8 code");
		lua_pushinteger(L, code);
		n++;
	}
	return n;
}

// Writes x backwards ending at buff[7]; returns the number of bytes.
int encode(char *buff, uint32_t x)
{
	const int end = 7;
	int n = 1;
	if (x < 0x80)
		buff[end] = (char) x;
	else
	{
		// The most the lead byte can still hold, halved for each continuation byte. For 0xE9 the
		// loop writes A9 and leaves x at 3, so the lead byte becomes C3.
		uint32_t mfb = 0x3F;
		do
		{
			buff[end - (n++) + 1] = (char) (0x80 | (x & 0x3F));
			x >>= 6;
			mfb >>= 1;
		} while (x > mfb);
		buff[end - n + 1] = (char) ((~mfb << 1) | x);
	}
	return n;
}

void pushutfchar(lua_State *L, int arg, luaL_Buffer *b)
{
	lua_Integer v = luaL_checkinteger(L, arg);
	// As unsigned, a negative value is huge and fails the same range check.
	uint64_t code = (uint64_t) v;
	luaL_argcheck(L, code <= MAXUNICODE, arg, "value out of range");
	char buff[8];
	int n = encode(buff, (uint32_t) code);
	if (b != nullptr)
		luaL_addlstring(b, buff + 8 - n, n);
	else
		lua_pushlstring(L, buff + 8 - n, n);
}

int utfchar(lua_State *L)
{
	int n = lua_gettop(L);
	if (n == 1)
		pushutfchar(L, 1, nullptr);
	else
	{
		luaL_Buffer b;
		luaL_buffinit(L, &b);
		for (int i = 1; i <= n; i++)
			pushutfchar(L, i, &b);
		luaL_pushresult(&b);
	}
	return 1;
}

int byteoffset(lua_State *L)
{
	size_t len;
	const char *s = luaL_checklstring(L, 1, &len);
	lua_Integer n = luaL_checkinteger(L, 2);
	// A negative n counts back from just past the end, so -1 finds the last character.
	lua_Integer posi = n >= 0 ? 1 : (lua_Integer) len + 1;
	posi = posrelat(luaL_optinteger(L, 3, posi), len);
	luaL_argcheck(L, 1 <= posi && --posi <= (lua_Integer) len, 3, "position out of range");

	if (n == 0)
	{
		while (posi > 0 && iscont(s + posi))
			posi--;
	}
	else
	{
		if (iscont(s + posi))
			return luaL_error(L, "initial position is a continuation byte");
		if (n < 0)
		{
			while (n < 0 && posi > 0)
			{
				do
				{
					posi--;
				} while (posi > 0 && iscont(s + posi));
				n++;
			}
		}
		else
		{
			// The character at posi is itself number 1. For "ab", n = 3 gives 3, just past the
			// end, while n = 4 runs out and gives nil.
			n--;
			while (n > 0 && posi < (lua_Integer) len)
			{
				do
				{
					posi++;
				} while (iscont(s + posi));
				n--;
			}
		}
	}

	if (n == 0)
		lua_pushinteger(L, posi + 1);
	else
		lua_pushnil(L);
	return 1;
}

int iter_aux(lua_State *L)
{
	size_t len;
	const char *s = luaL_checklstring(L, 1, &len);
	// The control value comes from the caller: only a positive one is
	// decremented, so none can overflow.
	lua_Integer n = lua_tointeger(L, 2);
	if (n <= 0)
		n = 0;
	else if (--n < (lua_Integer) len)
	{
		// Now one past the previous character's first byte; the loop skips the rest of that
		// character.
		n++;
		while (iscont(s + n))
			n++;
	}
	if (n >= (lua_Integer) len)
		return 0;

	uint32_t code;
	const char *next = decode(s + n, &code);
	// A stray continuation byte after the character must fail here, or the next step would skip it
	// silently.
	if (next == nullptr || iscont(next))
		return luaL_error(L, "invalid UTF-8 code");
	lua_pushinteger(L, n + 1);
	lua_pushinteger(L, code);
	return 2;
}

int iter_codes(lua_State *L)
{
	luaL_checkstring(L, 1);
	lua_pushcfunction(L, iter_aux);
	lua_pushvalue(L, 1);
	lua_pushinteger(L, 0);
	return 3;
}

// One UTF-8 sequence; Lua 5.1 patterns spell the NUL byte "%z".
const char UTF8PATT[] = "[%z\x01-\x7F\xC2-\xF4][\x80-\xBF]*";

const luaL_Reg funcs[] = {
	{"offset", byteoffset},
	{"codepoint", codepoint},
	{"char", utfchar},
	{"len", utflen},
	{"codes", iter_codes},
	{nullptr, nullptr}
};

} // anonymous

int luaopen_luautf8(lua_State *L)
{
	lua_createtable(L, 0, 6);
	for (const luaL_Reg *f = funcs; f->name != nullptr; f++)
	{
		lua_pushcfunction(L, f->func);
		lua_setfield(L, -2, f->name);
	}
	lua_pushlstring(L, UTF8PATT, sizeof(UTF8PATT) - 1);
	lua_setfield(L, -2, "charpattern");
	return 1;
}
