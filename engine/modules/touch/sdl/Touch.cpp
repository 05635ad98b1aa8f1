/*
 * Keeps the fingers that are down in one vector, which onEvent changes and the getters read.
 */
#include "Touch.h"
#include "common/Exception.h"

#include <algorithm>

namespace dido
{
namespace touch
{
namespace sdl
{

const char *Touch::getName() const
{
	return "dido.touch.sdl";
}

const std::vector<Touch::TouchInfo> &Touch::getTouches() const
{
	return touches;
}

const Touch::TouchInfo &Touch::getTouch(int64_t id) const
{
	for (const TouchInfo &t : touches)
	{
		if (t.id == id)
			return t;
	}
	// The message shows only the low 32 bits of the id: 4294967297 is printed as 1.
	throw Exception("Invalid active touch ID: %d", (int) (int32_t) id);
}

void Touch::onEvent(Phase phase, const TouchInfo &info)
{
	auto sameid = [&](const TouchInfo &t) { return t.id == info.id; };

	switch (phase)
	{
	// A repeated press replaces the old entry and goes last: with 1, 2 listed, pressing 1 again
	// gives 2, 1.
	case PHASE_PRESSED:
		touches.erase(std::remove_if(touches.begin(), touches.end(), sameid), touches.end());
		touches.push_back(info);
		break;
	case PHASE_RELEASED:
		touches.erase(std::remove_if(touches.begin(), touches.end(), sameid), touches.end());
		break;
	// A move for an id that is not listed changes nothing.
	case PHASE_MOVED:
		for (TouchInfo &t : touches)
		{
			if (t.id == info.id)
				t = info;
		}
		break;
	}
}

} // sdl
} // touch
} // dido
