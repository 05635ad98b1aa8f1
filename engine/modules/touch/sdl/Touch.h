/*
 * Declares the SDL touch back end, whose state is one list of touches.
 */
#pragma once

#include "modules/touch/Touch.h"


namespace dido
{
namespace touch
{
namespace sdl
{

class Touch : public dido::touch::Touch
{
public:
	const char *getName() const override;

	const std::vector<TouchInfo> &getTouches() const override;
	const TouchInfo &getTouch(int64_t id) const override;

	void onEvent(Phase phase, const TouchInfo &info) override;

private:
	// At most one entry per id. The getters return references into it, which a later press or
	// release can invalidate.
	std::vector<TouchInfo> touches;
};

} // sdl
} // touch
} // dido
