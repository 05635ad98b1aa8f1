/*
 * Adds a back end name to the shared Timer, whose default constructor supplies the clock.
 */
#include "Timer.h"

namespace dido
{
namespace timer
{
namespace sdl
{

Timer::Timer()
{
}

Timer::~Timer()
{
}

const char *Timer::getName() const
{
	return "dido.timer.sdl";
}

} // sdl
} // timer
} // dido
