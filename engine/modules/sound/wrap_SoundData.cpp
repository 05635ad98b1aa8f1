/*
 * Exposes sound data to Lua: its properties, and single samples to read or write by index. The
 * type is registered with the shared Data methods plus its own, and an embedded Lua script then
 * runs with the type's metatable as its argument.
 */
#include "wrap_SoundData.h"
#include "common/wrap_Data.h"

namespace dido
{
namespace sound
{

SoundData *luax_checksounddata(lua_State *L, int idx)
{
	return luax_checktype<SoundData>(L, idx, TYPE_SOUND_DATA);
}

namespace
{

int w_SoundData_getChannels(lua_State *L)
{
	lua_pushinteger(L, luax_checksounddata(L, 1)->getChannels());
	return 1;
}

int w_SoundData_getBitDepth(lua_State *L)
{
	lua_pushinteger(L, luax_checksounddata(L, 1)->getBitDepth());
	return 1;
}

int w_SoundData_getSampleRate(lua_State *L)
{
	lua_pushinteger(L, luax_checksounddata(L, 1)->getSampleRate());
	return 1;
}

int w_SoundData_getSampleCount(lua_State *L)
{
	lua_pushinteger(L, luax_checksounddata(L, 1)->getSampleCount());
	return 1;
}

int w_SoundData_getDuration(lua_State *L)
{
	lua_pushnumber(L, luax_checksounddata(L, 1)->getDuration());
	return 1;
}

int w_SoundData_setSample(lua_State *L)
{
	SoundData *t = luax_checksounddata(L, 1);
	int i = luax_checkint(L, 2);
	float sample = (float) luaL_checknumber(L, 3);
	// The arguments are checked before the lambda, leaving only setSample inside it, where a
	// thrown exception can be caught.
	luax_catchexcept(L, [&]() { t->setSample(i, sample); });
	return 0;
}

int w_SoundData_getSample(lua_State *L)
{
	SoundData *t = luax_checksounddata(L, 1);
	int i = luax_checkint(L, 2);
	float sample = 0.0f;
	luax_catchexcept(L, [&]() { sample = t->getSample(i); });
	lua_pushnumber(L, sample);
	return 1;
}

const luaL_Reg functions[] =
{
	{"getChannels", w_SoundData_getChannels},
	{"getBitDepth", w_SoundData_getBitDepth},
	{"getSampleRate", w_SoundData_getSampleRate},
	{"getSampleCount", w_SoundData_getSampleCount},
	{"getDuration", w_SoundData_getDuration},
	{"setSample", w_SoundData_setSample},
	{"getSample", w_SoundData_getSample},
	{nullptr, nullptr}
};

} // anonymous

int luaopen_sounddata(lua_State *L)
{
	int ret = luax_register_type(L, TYPE_SOUND_DATA, "SoundData", w_Data_functions, functions, nullptr);

	int top = lua_gettop(L);
	luax_gettypemetatable(L, TYPE_SOUND_DATA);
	if (lua_istable(L, -1))
	{
		// The script consumes this copy as its one argument.
		lua_pushvalue(L, -1);
		luax_runembedded(L, "wrap_SoundData.lua", "SoundData.lua", 1);
	}
	// Drops the metatable and anything else left above the registration's results, so that ret
	// still matches the stack.
	lua_settop(L, top);

	return ret;
}

} // sound
} // dido
