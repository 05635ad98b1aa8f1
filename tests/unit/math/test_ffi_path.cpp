// The embedded chunks install FFI replacements only when the compiler is on.
// Engine states always have it off; here one state has it on, to check that
// the replacements answer as the C functions do.
#include "testing.h"
#include "modules/math/wrap_Math.h"

#include <gtest/gtest.h>

#include <string>

TEST(MathChunks, InterpreterKeepsTheNativeFunctions)
{
	LuaState L;
	lua_pushcfunction(L, luaopen_dido_math);
	lua_call(L, 0, 1);
	lua_setglobal(L, "m");
	EXPECT_EQ(run(L, R"(
		assert(jit.status() == false)
		for _, name in ipairs{"noise", "gammaToLinear", "linearToGamma"} do
			assert(debug.getinfo(m[name]).what == "C", name)
		end
		local rng = m.newRandomGenerator()
		assert(debug.getinfo(getmetatable(rng).random).what == "Lua")
		assert(type(m.random) == "function" and type(m.getRandomState) == "function")
	)"), "");
}

TEST(MathChunks, CompilerOnInstallsEquivalentReplacements)
{
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	dido::luax_insistpinnedthread(L);

	lua_pushcfunction(L, luaopen_dido_math);
	lua_call(L, 0, 1);
	lua_setglobal(L, "m");

	// Read the C versions before the chunk replaced them: reopen in a JIT-off state.
	lua_State *C = dido::luax_newstate();
	dido::luax_insistpinnedthread(C);
	lua_pushcfunction(C, luaopen_dido_math);
	lua_call(C, 0, 1);
	lua_setglobal(C, "m");

	const char *probe = R"(
		local out = {}
		local function add(...) for i = 1, select("#", ...) do out[#out + 1] = string.format("%.5g", (select(i, ...))) end end
		add(m.noise(0.3), m.noise(0.3, 1.7), m.noise(0.3, 1.7, -2.2), m.noise(0.3, 1.7, -2.2, 9.1))
		add(m.gammaToLinear(10, 128, 255, 77))
		add(m.linearToGamma({10, 128, 255, 3}))
		local rng = m.newRandomGenerator(42)
		add(rng:random(), rng:random(6), rng:random(3, 9))
		return table.concat(out, " ")
	)";

	ASSERT_EQ(run(L, "assert(jit.status() == true)"), "");
	ASSERT_EQ(run(L, "assert(debug.getinfo(m.noise).what == 'Lua')"), "");
	ASSERT_EQ(luaL_dostring(L, probe), 0) << lua_tostring(L, -1);
	ASSERT_EQ(luaL_dostring(C, probe), 0) << lua_tostring(C, -1);
	EXPECT_STREQ(lua_tostring(L, -1), lua_tostring(C, -1));

	lua_close(C);
	lua_close(L);
}
