#pragma once

#include "modules/touch/Touch.h"

#include <SDL_events.h>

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

	// Called by the event translation for every finger event.
	void onEvent(Uint32 eventtype, const TouchInfo &info);

private:
	std::vector<TouchInfo> touches;
};

} // sdl
} // touch
} // dido
