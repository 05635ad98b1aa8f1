#include "modules/timer/Timer.h"
#include "testing.h"
#include "modules/timer/wrap_Timer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using namespace dido;

namespace
{

// A timer whose clock the test moves by hand.
class ManualTimer : public timer::Timer
{
public:
	explicit ManualTimer(double *now) : Timer([now]() { return *now; }) {}
	const char *getName() const override { return "dido.timer.manual"; }
};

} // anonymous

// As a game's main loop uses the module.
TEST(TimerLua, AGameLoopMeasuresItsFrames)
{
	LuaState L;
	lua_pushcfunction(L, luaopen_dido_timer);
	ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
	lua_setglobal(L, "timer");
	EXPECT_EQ(L.run(R"(
		local start = timer.getTime()
		timer.step()
		for frame = 1, 3 do
			timer.sleep(0.002)
			timer.step()
			local dt = timer.getDelta()
			assert(dt >= 0.002, dt)
		end
		assert(timer.getTime() - start >= 0.006)
		assert(timer.getFPS() >= 0 and timer.getAverageDelta() >= 0)
	)"), "");
}

TEST(Timer, DeltaIsTheTimeBetweenTwoSteps)
{
	double now = 100.0;
	ManualTimer t(&now);

	// The first delta measures from the timer's creation.
	now += 0.25;
	t.step();
	EXPECT_NEAR(t.getDelta(), 0.25, 1e-12);

	now += 0.016;
	t.step();
	EXPECT_NEAR(t.getDelta(), 0.016, 1e-12);
}

TEST(Timer, FramesPerSecondUpdateOnceASecondHasPassed)
{
	double start = 5000.0;
	double now = start;
	ManualTimer t(&now);

	for (int i = 1; i < 60; i++)
	{
		now = start + i * 1.001 / 60;
		t.step();
		ASSERT_EQ(t.getFPS(), 0) << "step " << i;
		ASSERT_EQ(t.getAverageDelta(), 0) << "step " << i;
	}

	now = start + 1.001;
	t.step();
	EXPECT_EQ(t.getFPS(), 60);
	EXPECT_NEAR(t.getAverageDelta(), 1.001 / 60, 1e-9);

	// The next window counts from the update: 30 steps over 1.5 s.
	double second = now;
	for (int i = 1; i <= 30; i++)
	{
		now = second + i * 0.05;
		t.step();
	}
	EXPECT_EQ(t.getFPS(), 20);
	EXPECT_NEAR(t.getAverageDelta(), 0.05, 1e-9);
}

TEST(Timer, ExactlyOneSecondDoesNotUpdate)
{
	double now = 0.0;
	ManualTimer t(&now);

	now = 1.0;
	t.step();
	EXPECT_EQ(t.getFPS(), 0);

	now = 1.5;
	t.step();
	// Two frames over 1.5 s round to 1.
	EXPECT_EQ(t.getFPS(), 1);
	EXPECT_NEAR(t.getAverageDelta(), 0.75, 1e-12);
}

TEST(Timer, FramesPerSecondRoundToNearest)
{
	double now = 0.0;
	ManualTimer t(&now);

	// 3 frames over 1.2 s is 2.5 per second: rounds up.
	for (double at : {0.4, 0.8, 1.2})
	{
		now = at;
		t.step();
	}
	EXPECT_EQ(t.getFPS(), 3);
}

TEST(Timer, SleepMilliseconds)
{
	struct Case
	{
		double seconds;
		unsigned int ms;
	};
	const double inf = std::numeric_limits<double>::infinity();
	const Case cases[] = {
		{0.0, 0},
		{-1.0, 0},
		{-inf, 0},
		{std::nan(""), 0},
		{0.0009, 0},
		{0.001, 1},
		{0.0159, 15},
		{1.5, 1500},
		{4294967.0, 4294967000u},
		{4294967.296, UINT_MAX},
		{1e10, UINT_MAX},
		{inf, UINT_MAX},
	};
	for (const Case &c : cases)
		EXPECT_EQ(timer::Timer::toMilliseconds(c.seconds), c.ms) << c.seconds;
}

TEST(Timer, RealClockIsMonotonicAndSleeps)
{
	EXPECT_DOUBLE_EQ(timer::Timer::getTimerPeriod(), 1e-9);

	double prev = timer::Timer::getTime();
	for (int i = 0; i < 10000; i++)
	{
		double now = timer::Timer::getTime();
		ASSERT_GE(now, prev);
		prev = now;
	}

	double before = timer::Timer::getTime();
	dido::sleep(20);
	EXPECT_GE(timer::Timer::getTime() - before, 0.019);
}

TEST(Timer, NegativeAndNaNSleepsReturnAtOnce)
{
	double now = 0.0;
	ManualTimer t(&now);

	double before = timer::Timer::getTime();
	t.sleep(-1);
	t.sleep(std::nan(""));
	t.sleep(0);
	EXPECT_LT(timer::Timer::getTime() - before, 0.5);

	before = timer::Timer::getTime();
	t.sleep(0.01);
	EXPECT_GE(timer::Timer::getTime() - before, 0.0095);
}
