/*
 * Measures frame time and frame rate from a clock function, and sleeps through SDL. step is meant
 * to run once per frame: it stores the delta and, when more than a second has passed since the
 * last refresh, recomputes the frame rate and average delta from the frames counted since then.
 * The delta and rate getters return these stored values, which are zero before the first step.
 */
#include "Timer.h"
#include "sdl/Timer.h"
#include "common/backends.h"

#include <SDL.h>

#include <climits>
#include <cmath>
#include <ctime>

namespace dido
{

void sleep(unsigned int milliseconds)
{
	SDL_Delay(milliseconds);
}

namespace timer
{

namespace
{

// The monotonic clock's ticks are nanoseconds.
double computeTimerPeriod()
{
	return 1.0 / 1e9;
}

double tickFactor()
{
	static const double factor = computeTimerPeriod();
	return factor;
}

} // anonymous

Timer::Timer()
	: Timer(getTime)
{
}

Timer::Timer(Clock clock)
	: clock(clock ? clock : Clock(getTime))
	, currTime(0)
	, prevTime(0)
	, prevFpsUpdate(0)
	, fps(0)
	, averageDelta(0)
	, fpsUpdateFrequency(1.0)
	, frames(0)
	, dt(0)
{
	// Starting both at the present keeps the first delta to the time since construction. The
	// member is called through this because the parameter of the same name may be empty, and
	// calling an empty std::function throws.
	prevFpsUpdate = currTime = this->clock();
}

Timer::~Timer()
{
}

void Timer::step()
{
	frames++;

	prevTime = currTime;
	currTime = clock();
	dt = currTime - prevTime;

	double elapsed = currTime - prevFpsUpdate;
	if (elapsed > fpsUpdateFrequency)
	{
		// Adding 0.5 rounds to the nearest whole number: 61 frames in 1.02 seconds is about 59.8,
		// stored as 60. The increment at the top keeps frames at 1 or more for the division below.
		fps = int((frames / elapsed) + 0.5);
		averageDelta = elapsed / frames;
		prevFpsUpdate = currTime;
		frames = 0;
	}
}

unsigned int Timer::toMilliseconds(double seconds)
{
	// NaN fails every ordered comparison, so the negated test catches it where seconds <= 0 would
	// let it through.
	if (!(seconds > 0))
		return 0;
	double ms = seconds * 1000.0;
	// Converting a value beyond the unsigned range is undefined; clamp it.
	if (ms >= (double) UINT_MAX)
		return UINT_MAX;
	return (unsigned int) ms;
}

void Timer::sleep(double seconds) const
{
	// Even 0 ms goes to the platform: a short sleep still yields.
	if (seconds > 0)
		dido::sleep(toMilliseconds(seconds));
}

double Timer::getDelta() const
{
	return dt;
}

int Timer::getFPS() const
{
	return fps;
}

double Timer::getAverageDelta() const
{
	return averageDelta;
}

double Timer::getTime()
{
	timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	// Joined as integers before the conversion to double: 2 s and 500000000 ns make 2500000000
	// ticks, which is 2.5 seconds.
	unsigned long long ticks = (unsigned long long) ts.tv_sec * 1000000000ULL + (unsigned long long) ts.tv_nsec;
	return (double) ticks * tickFactor();
}

double Timer::getTimerPeriod()
{
	return computeTimerPeriod();
}

namespace
{

const Backend<Timer> backends[] = {
	{"sdl", newInstance<sdl::Timer, Timer>},
};

} // anonymous

Timer *Timer::create()
{
	return startFirstBackend("timer", backends);
}

} // timer
} // dido
