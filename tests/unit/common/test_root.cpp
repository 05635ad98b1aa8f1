/*
 * Calls the root module's gamma setter from Lua and reads the flag back in C++; 0 and any string
 * count as true in Lua.
 */
#include "testing.h"
#include "common/gamma.h"

extern "C" int luaopen_dido(lua_State *L);

// The root module hands Lua truth to the process-wide gamma flag.
TEST(RootModule, GammaCorrectFlagTakesLuaTruth)
{
	LuaState L;
	dido::luax_preload(L, luaopen_dido, "dido");
	ASSERT_EQ(L.run("require('dido')"), "");

	struct Case { const char *value; bool expected; };
	const Case cases[] = {{"true", true}, {"false", false}, {"0", true}, {"nil", false}, {"'no'", true}};
	for (const Case &c : cases)
	{
		// Starting from the opposite value makes a call that changes nothing fail.
		dido::graphics::setGammaCorrect(!c.expected);
		EXPECT_EQ(L.run(std::string("dido._setGammaCorrect(") + c.value + ")"), "");
		EXPECT_EQ(dido::graphics::isGammaCorrect(), c.expected) << c.value;
	}
	// Later tests in this process would otherwise see the last case's value.
	dido::graphics::setGammaCorrect(false);
}
