#pragma once

// The touch module: the fingers currently down, fed by the event translation
// before the game sees each finger event. Back end: sdl/. Depends on common.

#include "common/Module.h"

#include <cstdint>
#include <vector>

namespace dido
{
namespace touch
{

class Touch : public Module
{
public:
	// One active touch; positions and movement in pixels of the drawable.
	struct TouchInfo
	{
		int64_t id;
		double x;
		double y;
		double dx;
		double dy;
		double pressure;
	};

	// The one creation point: the first of the module's back ends that starts.
	static Touch *create();

	virtual ~Touch() {}

	ModuleType getModuleType() const override { return MODULE_TOUCH; }

	enum Phase
	{
		PHASE_PRESSED,
		PHASE_MOVED,
		PHASE_RELEASED
	};

	// Called by the event translation for every finger event.
	virtual void onEvent(Phase phase, const TouchInfo &info) = 0;

	// In the order the touches began.
	virtual const std::vector<TouchInfo> &getTouches() const = 0;
	// Throws "Invalid active touch ID: %d" for an id that is not down.
	virtual const TouchInfo &getTouch(int64_t id) const = 0;
};

} // touch
} // dido
