#pragma once

#include "modules/event/Event.h"

#include <SDL_events.h>


namespace dido
{
namespace event
{
namespace sdl
{

// Turns SDL's events into named messages, and stops drawing while the
// application is in the background.
class Event : public dido::event::Event
{
public:
	Event();
	virtual ~Event();

	const char *getName() const override;

	void pump() override;
	Message *wait() override;
	void clear() override;

	// A new message for the event (owned by the caller), or null when it
	// becomes none. Updates the touch list and the window's sizes on the way.
	Message *convert(const SDL_Event &e) const;

private:
	Message *convertWindowEvent(const SDL_Event &e) const;
	Message *convertJoystickEvent(const SDL_Event &e) const;

	static int watchAppEvents(void *udata, SDL_Event *event);
};

} // sdl
} // event
} // dido
