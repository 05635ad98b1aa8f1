#pragma once

// dido.timer: frame timing for the main loop (delta time, frames per second,
// average delta), the monotonic clock and sleeping.
// Back ends: sdl (the clock and delays are SDL2's).
// Depends on: common.

#include "common/Module.h"

#include <functional>

namespace dido
{

// Blocks the calling thread; callable from any thread.
void sleep(unsigned int milliseconds);

namespace timer
{

// Frame timing for the main loop. All of the logic lives here; back ends add a name.
class Timer : public Module
{
public:
	// The one creation point: the first of the module's back ends that starts.
	static Timer *create();

	// Seconds on some monotonic clock.
	typedef std::function<double()> Clock;

	virtual ~Timer();

	ModuleType getModuleType() const override { return MODULE_TIMER; }

	virtual void step();
	virtual void sleep(double seconds) const;
	virtual double getDelta() const;
	virtual int getFPS() const;
	virtual double getAverageDelta() const;

	// Seconds on the system's monotonic clock; only differences matter.
	static double getTime();
	// Seconds per tick of that clock.
	static double getTimerPeriod();

	// What sleep(seconds) hands to dido::sleep: 0 for anything not above 0
	// (NaN included), truncated toward zero, at most UINT_MAX.
	static unsigned int toMilliseconds(double seconds);

protected:
	Timer();
	// Steps read the given clock instead of getTime(), so timing is testable.
	explicit Timer(Clock clock);

private:
	Clock clock;

	double currTime;
	double prevTime;
	double prevFpsUpdate;
	int fps;
	double averageDelta;
	double fpsUpdateFrequency;
	int frames;
	double dt;
};

} // timer
} // dido
