/*
 * Binds random generators to Lua. Methods check the generator at argument 1 and then call it;
 * seeds come in as one number or as two 32-bit halves, and go out as halves. A function pointer
 * struct is passed to an embedded chunk at registration, giving it a second way to draw numbers.
 * luax_checkrandomseed is shared with the math module's constructor function.
 */
#include "wrap_RandomGenerator.h"

#include <cmath>

namespace dido
{
namespace math
{

namespace
{

// What the embedded chunk declares as FFI_RandomGenerator.
struct FFI_RandomGenerator
{
	double (*random)(Proxy *p);
};

double ffi_random(Proxy *p)
{
	// A C call like this cannot rely on Lua's argument checks, so a wrong object yields 0 instead
	// of being cast.
	if (p == nullptr || !typeIsA(p->type, TYPE_RANDOM_GENERATOR))
		return 0.0;
	return ((RandomGenerator *) p->object)->random();
}

FFI_RandomGenerator ffifuncs = {ffi_random};

// Truncates toward zero, saturating at 0 and at max (plain casts are undefined out of range).
uint64_t saturate(double d, double limit, uint64_t max)
{
	if (d <= 0.0)
		return 0;
	if (d >= limit)
		return max;
	// 3.9 becomes 3; here d lies strictly between 0 and limit.
	return (uint64_t) d;
}

double checkfinite(lua_State *L, int idx)
{
	double d = luaL_checknumber(L, idx);
	// NaN would fail both comparisons in saturate and reach its cast, so it is refused here.
	if (!std::isfinite(d))
		luaL_argerror(L, idx, "invalid random seed");
	return d;
}

} // anonymous

RandomGenerator::Seed luax_checkrandomseed(lua_State *L, int idx)
{
	RandomGenerator::Seed s;

	if (lua_isnoneornil(L, idx + 1))
	{
		double d = checkfinite(L, idx);
		// The limit is passed separately because UINT64_MAX has no exact double.
		s.b64 = saturate(d, 0x1p64, UINT64_MAX);
	}
	else
	{
		double low = checkfinite(L, idx);
		double high = checkfinite(L, idx + 1);
		// On a little-endian machine, low 1 and high 2 make the seed 2 * 2^32 + 1 = 8589934593.
		s.b32.low = (uint32_t) saturate(low, 0x1p32, UINT32_MAX);
		s.b32.high = (uint32_t) saturate(high, 0x1p32, UINT32_MAX);
	}

	return s;
}

RandomGenerator *luax_checkrandomgenerator(lua_State *L, int idx)
{
	return luax_checktype<RandomGenerator>(L, idx, TYPE_RANDOM_GENERATOR);
}

int w_RandomGenerator__random(lua_State *L)
{
	RandomGenerator *rng = luax_checkrandomgenerator(L, 1);
	lua_pushnumber(L, rng->random());
	return 1;
}

int w_RandomGenerator_randomNormal(lua_State *L)
{
	RandomGenerator *rng = luax_checkrandomgenerator(L, 1);
	double stddev = luaL_optnumber(L, 2, 1.0);
	double mean = luaL_optnumber(L, 3, 0.0);
	lua_pushnumber(L, mean + rng->randomNormal(stddev));
	return 1;
}

int w_RandomGenerator_setSeed(lua_State *L)
{
	RandomGenerator *rng = luax_checkrandomgenerator(L, 1);
	RandomGenerator::Seed seed = luax_checkrandomseed(L, 2);
	luax_catchexcept(L, [&]() { rng->setSeed(seed); });
	return 0;
}

int w_RandomGenerator_getSeed(lua_State *L)
{
	RandomGenerator *rng = luax_checkrandomgenerator(L, 1);
	RandomGenerator::Seed s = rng->getSeed();
	// Halves are used because a double holds only 53 bits exactly, too few for a whole seed.
	lua_pushnumber(L, (lua_Number) s.b32.low);
	lua_pushnumber(L, (lua_Number) s.b32.high);
	return 2;
}

int w_RandomGenerator_setState(lua_State *L)
{
	RandomGenerator *rng = luax_checkrandomgenerator(L, 1);
	std::string state = luax_checkstring(L, 2);
	luax_catchexcept(L, [&]() { rng->setState(state); });
	return 0;
}

int w_RandomGenerator_getState(lua_State *L)
{
	RandomGenerator *rng = luax_checkrandomgenerator(L, 1);
	// Sent as text for the same reason: a Lua number could lose low bits.
	luax_pushstring(L, rng->getState());
	return 1;
}

static const luaL_Reg w_RandomGenerator_functions[] =
{
	{ "_random", w_RandomGenerator__random },
	{ "randomNormal", w_RandomGenerator_randomNormal },
	{ "setSeed", w_RandomGenerator_setSeed },
	{ "getSeed", w_RandomGenerator_getSeed },
	{ "setState", w_RandomGenerator_setState },
	{ "getState", w_RandomGenerator_getState },
	{ nullptr, nullptr }
};

int luaopen_randomgenerator(lua_State *L)
{
	int ret = luax_register_type(L, TYPE_RANDOM_GENERATOR, "RandomGenerator", w_RandomGenerator_functions, nullptr);

	// The chunk adds random(), which turns _random's real into integers when asked.
	luax_gettypemetatable(L, TYPE_RANDOM_GENERATOR);
	if (lua_istable(L, -1))
	{
		lua_pushvalue(L, -1);
		lua_pushlightuserdata(L, &ffifuncs);
		luax_runembedded(L, "wrap_RandomGenerator.lua", "wrap_RandomGenerator.lua", 2);
	}
	// Removes the metatable, or whatever was pushed in its place, so the stack is as registration
	// left it.
	lua_pop(L, 1);

	return ret;
}

} // math
} // dido
