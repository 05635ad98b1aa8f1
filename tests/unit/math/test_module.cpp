/*
 * Drives the math module from Lua as a script would, then checks what remains after the Lua state
 * closes. openMath publishes the module as the global m, and script assertions come back as the
 * text returned by run(), where "" means success. The module and its random generator are shared
 * by successive states.
 */
#include "testing.h"
#include "modules/math/MathModule.h"
#include "modules/math/wrap_Math.h"

#include <gtest/gtest.h>

#include <string>

using dido::math::Math;

namespace
{

void openMath(LuaState &L)
{
	lua_pushcfunction(L, luaopen_dido_math);
	// Asks for one result, the module table, which lua_setglobal then pops. The call is
	// unprotected, so an error while opening does not return here.
	lua_call(L, 0, 1);
	lua_setglobal(L, "m");
}

} // anonymous

// As a game uses the module: dice, a path and a save compressed.
TEST(MathModule, AGameRollsDiceFollowsACurveAndPacksASave)
{
	LuaState L;
	openMath(L);
	EXPECT_EQ(L.run(R"(
		local rng = m.newRandomGenerator(42)
		for i = 1, 100 do
			local roll = rng:random(1, 6)
			assert(roll >= 1 and roll <= 6 and roll % 1 == 0, roll)
		end
		local path = m.newBezierCurve(0, 0, 50, 100, 100, 0)
		local x, y = path:evaluate(1)
		assert(x == 100 and y == 0, x .. "," .. y)
		local save = string.rep("level=3;score=1200;", 50)
		local packed = m.compress(save, "lz4")
		assert(packed:getSize() < #save)
		assert(m.decompress(packed) == save)
	)"), "");
}

TEST(MathModule, GeneratorOutlivesEveryLuaState)
{
	// Taken before any state exists, so that it can be compared after the inner scope has closed
	// one.
	int count = Math::instance.getReferenceCount();
	std::string state;
	{
		LuaState L;
		openMath(L);
		// Seeding and drawing moves the generator to a state that a fresh one would not have.
		ASSERT_EQ(L.run("m.setRandomSeed(5); m.random()"), "");
		state = Math::instance.getRandomGenerator()->getState();
		EXPECT_EQ(L.run("assert(m.getRandomState() == '" + state + "')"), "");
	}
	// The closed state's proxies gave back their references; the module and its generator live on.
	EXPECT_EQ(Math::instance.getReferenceCount(), count);
	// Only the module still holds the generator.
	EXPECT_EQ(Math::instance.getRandomGenerator()->getReferenceCount(), 1);
	EXPECT_EQ(dido::Module::getInstance<Math>(dido::Module::MODULE_MATH), &Math::instance);

	LuaState again;
	openMath(again);
	EXPECT_EQ(again.run("assert(m.getRandomState() == '" + state + "', m.getRandomState())"), "");
	// The same first draw that test_random.cpp expects from a generator seeded with 5.
	EXPECT_EQ(again.run("m.setRandomSeed(5) assert(m.random() == 0.9251227474792827)"), "");
}
