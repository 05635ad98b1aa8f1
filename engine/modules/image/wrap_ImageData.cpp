#include "wrap_ImageData.h"
#include "common/wrap_Data.h"
#include "modules/filesystem/FileData.h"

#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace dido
{
namespace image
{

namespace
{

// Low 8 bits of a component, truncated toward zero first (-1 gives 255, 300
// gives 44). NaN, and anything near or past the 64-bit limit, gives 0: every
// double from 2^62 up is a multiple of 1024, so one test covers them all.
// The x86-64 conversion gives exactly that in one instruction: INT64_MIN, whose
// low 8 bits are 0, for NaN and whatever does not fit.
uint8_t toComponent(lua_Number n)
{
#if defined(__x86_64__)
	return (uint8_t) (_mm_cvttsd_si64(_mm_set_sd(n)) & 0xFF);
#else
	if (!(std::fabs(n) < 9.2e18))
		return 0;
	return (uint8_t) ((int64_t) n & 0xFF);
#endif
}

uint8_t checkComponent(lua_State *L, int idx)
{
	return toComponent(luaL_checknumber(L, idx));
}

// One Lua call when the component is there; 255 when it is absent or nil.
uint8_t optComponent(lua_State *L, int idx)
{
	int isnum = 0;
	lua_Number n = lua_tonumberx(L, idx, &isnum);
	if (isnum)
		return toComponent(n);
	return lua_isnoneornil(L, idx) ? 255 : checkComponent(L, idx);
}

// A pixel coordinate, truncated toward zero. NaN and anything beyond an int
// read as outside every image (INT_MIN), where a plain conversion would be
// undefined or make NaN 0; the x86-64 conversion gives INT_MIN for those itself.
int checkcoordinate(lua_State *L, int idx)
{
	lua_Number n = luaL_checknumber(L, idx);
#if defined(__x86_64__)
	return _mm_cvttsd_si32(_mm_set_sd(n));
#else
	if (!(std::fabs(n) < 2147483648.0))
		return INT_MIN;
	return (int) n;
#endif
}

// The record handed to the chunk for its fast paths: lock, then unlock.
struct FFI_ImageData
{
	void (*lockMutex)(Proxy *p);
	void (*unlockMutex)(Proxy *p);
};

void ffi_lockMutex(Proxy *p)
{
	static_cast<ImageData *>(p->object)->getMutex()->lock();
}

void ffi_unlockMutex(Proxy *p)
{
	static_cast<ImageData *>(p->object)->getMutex()->unlock();
}

FFI_ImageData ffifuncs = {ffi_lockMutex, ffi_unlockMutex};

int w_ImageData_getWidth(lua_State *L)
{
	ImageData *t = luax_checkimagedata(L, 1);
	lua_pushinteger(L, t->getWidth());
	return 1;
}

int w_ImageData_getHeight(lua_State *L)
{
	ImageData *t = luax_checkimagedata(L, 1);
	lua_pushinteger(L, t->getHeight());
	return 1;
}

int w_ImageData_getDimensions(lua_State *L)
{
	ImageData *t = luax_checkimagedata(L, 1);
	lua_pushinteger(L, t->getWidth());
	lua_pushinteger(L, t->getHeight());
	return 2;
}

int w_ImageData_getPixel(lua_State *L)
{
	ImageData *t = luax_checkimagedata(L, 1);
	int x = checkcoordinate(L, 2);
	int y = checkcoordinate(L, 3);
	pixel c = {};
	luax_catchexcept(L, [&]() { c = t->getPixel(x, y); });
	lua_pushnumber(L, c.r);
	lua_pushnumber(L, c.g);
	lua_pushnumber(L, c.b);
	lua_pushnumber(L, c.a);
	return 4;
}

int w_ImageData_setPixel(lua_State *L)
{
	ImageData *t = luax_checkimagedata(L, 1);
	int x = checkcoordinate(L, 2);
	int y = checkcoordinate(L, 3);
	pixel c;

	// One Lua call tells a number from anything else: the common form pays no table test.
	int isnum = 0;
	lua_Number r = lua_tonumberx(L, 4, &isnum);
	if (isnum)
	{
		c.r = toComponent(r);
		c.g = checkComponent(L, 5);
		c.b = checkComponent(L, 6);
		c.a = optComponent(L, 7);
	}
	else if (lua_istable(L, 4))
	{
		for (int i = 1; i <= 4; i++)
			lua_rawgeti(L, 4, i);
		int top = lua_gettop(L);
		c.r = checkComponent(L, top - 3);
		c.g = checkComponent(L, top - 2);
		c.b = checkComponent(L, top - 1);
		c.a = optComponent(L, top);
		lua_pop(L, 4);
	}
	else
	{
		c.r = checkComponent(L, 4);
		c.g = checkComponent(L, 5);
		c.b = checkComponent(L, 6);
		c.a = optComponent(L, 7);
	}

	luax_catchexcept(L, [&]() { t->setPixel(x, y, c); });
	return 0;
}

int w_ImageData_paste(lua_State *L)
{
	ImageData *t = luax_checkimagedata(L, 1);
	ImageData *src = luax_checkimagedata(L, 2);
	int dx = luax_checkint(L, 3);
	int dy = luax_checkint(L, 4);
	int sx = luax_optint(L, 5, 0);
	int sy = luax_optint(L, 6, 0);
	int sw = luax_optint(L, 7, src->getWidth());
	int sh = luax_optint(L, 8, src->getHeight());
	t->paste(src, dx, dy, sx, sy, sw, sh);
	return 0;
}

int w_ImageData_encode(lua_State *L)
{
	ImageData *t = luax_checkimagedata(L, 1);

	const char *fmt = luaL_checkstring(L, 2);
	ImageData::EncodedFormat format;
	if (!ImageData::getConstant(fmt, format))
		return luaL_error(L, "Invalid encoded image format '%s'.", fmt);

	bool hasFilename = !lua_isnoneornil(L, 3);
	std::string filename = "Image." + std::string(fmt);
	if (hasFilename)
		filename = luaL_checkstring(L, 3);

	filesystem::FileData *filedata = nullptr;
	luax_catchexcept(L, [&]() { filedata = t->encode(format, filename.c_str()); });

	luax_pushnew(L, TYPE_FILE_DATA, filedata);

	if (hasFilename)
	{
		// write reports a failure as false plus a message, not as an error.
		luax_getfunction(L, "filesystem", "write");
		lua_pushvalue(L, 3);
		lua_pushvalue(L, -3);
		luax_call(L, 2, 2);
		if (!lua_toboolean(L, -2))
		{
			const char *why = lua_tostring(L, -1);
			return luaL_error(L, "Could not write '%s': %s", filename.c_str(), why != nullptr ? why : "unknown error");
		}
		lua_pop(L, 2);
	}

	return 1;
}

// Runs without the lock: only for use inside _performAtomic.
int w_ImageData__mapPixelUnsafe(lua_State *L)
{
	ImageData *t = luax_checkimagedata(L, 1);
	luaL_checktype(L, 2, LUA_TFUNCTION);

	int sx = luax_toint(lua_tonumber(L, 3));
	int sy = luax_toint(lua_tonumber(L, 4));
	int w = luax_toint(lua_tonumber(L, 5));
	int h = luax_toint(lua_tonumber(L, 6));

	// 64-bit: the far corner of a saturated rectangle must not wrap around.
	int64_t ex = (int64_t) sx + w - 1;
	int64_t ey = (int64_t) sy + h - 1;
	const int64_t iw = t->getWidth(), ih = t->getHeight();
	if (!t->inside(sx, sy) || ex < 0 || ex >= iw || ey < 0 || ey >= ih)
		return luaL_error(L, "Invalid rectangle dimensions.");

	if (w < 1 || h < 1)
		return 0;

	for (int y = sy; y < sy + h; y++)
	{
		for (int x = sx; x < sx + w; x++)
		{
			pixel c = t->getPixelUnsafe(x, y);

			lua_pushvalue(L, 2);
			lua_pushnumber(L, x);
			lua_pushnumber(L, y);
			lua_pushnumber(L, c.r);
			lua_pushnumber(L, c.g);
			lua_pushnumber(L, c.b);
			lua_pushnumber(L, c.a);
			luax_call(L, 6, 4);

			for (int i = 1; i <= 4; i++)
			{
				int idx = -5 + i;
				bool ok = lua_isnumber(L, idx) || (i == 4 && lua_isnil(L, idx));
				if (!ok)
				{
					luaL_where(L, 2);
					const char *where = lua_tostring(L, -1);
					lua_pushfstring(L, "%sbad return value #%d (number expected, got %s)", where, i,
						luaL_typename(L, idx - 1));
					return lua_error(L);
				}
			}

			c.r = toComponent(lua_tonumber(L, -4));
			c.g = toComponent(lua_tonumber(L, -3));
			c.b = toComponent(lua_tonumber(L, -2));
			c.a = lua_isnil(L, -1) ? 255 : toComponent(lua_tonumber(L, -1));
			t->setPixelUnsafe(x, y, c);

			lua_pop(L, 4);
		}
	}

	return 0;
}

int w_ImageData__performAtomic(lua_State *L)
{
	ImageData *t = luax_checkimagedata(L, 1);
	luaL_checktype(L, 2, LUA_TFUNCTION);

	thread::Mutex *mutex = t->getMutex();
	mutex->lock();
	int status = luax_pcall(L, lua_gettop(L) - 2, LUA_MULTRET);
	mutex->unlock();

	// The callee's error value goes on unchanged.
	if (status != 0)
		return lua_error(L);

	return lua_gettop(L) - 1;
}

} // anonymous

ImageData *luax_checkimagedata(lua_State *L, int idx)
{
	return luax_checktype<ImageData>(L, idx, TYPE_IMAGE_DATA);
}

const luaL_Reg w_ImageData_functions[] =
{
	{"getWidth", w_ImageData_getWidth},
	{"getHeight", w_ImageData_getHeight},
	{"getDimensions", w_ImageData_getDimensions},
	{"getPixel", w_ImageData_getPixel},
	{"setPixel", w_ImageData_setPixel},
	{"paste", w_ImageData_paste},
	{"encode", w_ImageData_encode},
	{"_mapPixelUnsafe", w_ImageData__mapPixelUnsafe},
	{"_performAtomic", w_ImageData__performAtomic},
	{nullptr, nullptr}
};

int luaopen_imagedata(lua_State *L)
{
	luax_register_type(L, TYPE_IMAGE_DATA, "ImageData", w_Data_functions, w_ImageData_functions, nullptr);

	luax_gettypemetatable(L, TYPE_IMAGE_DATA);
	if (lua_istable(L, -1))
	{
		lua_pushvalue(L, -1);
		lua_pushlightuserdata(L, &ffifuncs);
		luax_runembedded(L, "wrap_ImageData.lua", "ImageData.lua", 2);
	}
	lua_pop(L, 1);

	return 0;
}

} // image
} // dido
