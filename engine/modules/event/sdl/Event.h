#pragma once

#include "modules/event/Event.h"

namespace dido
{
namespace event
{
namespace sdl
{

class Event : public dido::event::Event
{
public:
	Event();
	virtual ~Event();

	const char *getName() const override;

	void pump() override;
	Message *wait() override;
	void clear() override;
};

} // sdl
} // event
} // dido
