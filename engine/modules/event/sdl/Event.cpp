#include "Event.h"

namespace dido
{
namespace event
{
namespace sdl
{

Event::Event()
{
}

Event::~Event()
{
}

const char *Event::getName() const
{
	return "dido.event.sdl";
}

void Event::pump()
{
	// No platform events are translated yet.
}

Message *Event::wait()
{
	return nullptr;
}

void Event::clear()
{
	dido::event::Event::clear();
}

} // sdl
} // event
} // dido
