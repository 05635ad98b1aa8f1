/*
 * The SDL back end of the timer module, adding only construction, destruction and its name.
 */
#pragma once

#include "modules/timer/Timer.h"

namespace dido
{
namespace timer
{
namespace sdl
{

class Timer : public dido::timer::Timer
{
public:
	Timer();
	virtual ~Timer();

	const char *getName() const override;
};

} // sdl
} // timer
} // dido
