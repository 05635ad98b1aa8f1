/*
 * Answers the system module's questions through SDL: processor count, clipboard and power. SDL's
 * power state passes through a table to become the module's own.
 */
#include "System.h"
#include "common/Exception.h"
#include "uikit/screen.h"

#include <cstring>

namespace dido
{
namespace system
{
namespace sdl
{

// Indexed by SDL_PowerState.
const System::PowerEntry System::powerStates[5] =
{
	{ POWER_UNKNOWN, true },    // SDL_POWERSTATE_UNKNOWN
	{ POWER_BATTERY, true },    // SDL_POWERSTATE_ON_BATTERY
	{ POWER_NO_BATTERY, true }, // SDL_POWERSTATE_NO_BATTERY
	{ POWER_CHARGING, true },   // SDL_POWERSTATE_CHARGING
	{ POWER_CHARGED, true },    // SDL_POWERSTATE_CHARGED
};

System::System()
{
}

System::~System()
{
}

const char *System::getName() const
{
	return "dido.system.sdl";
}

int System::getProcessorCount() const
{
	return SDL_GetCPUCount();
}

void System::setClipboardText(const std::string &text) const
{
	// The window system may hold less than a script can make.
	size_t limit = platform::maxWindowPropertyBytes();
	// Counts up to the first zero byte, which is also where SDL stops reading. A limit of 0 means
	// no limit.
	size_t length = strlen(text.c_str());
	if (limit != 0 && length > limit)
		throw Exception("Clipboard text too large: %zu bytes (at most %zu).", length, limit);
	SDL_SetClipboardText(text.c_str());
}

std::string System::getClipboardText() const
{
	std::string text;
	char *ctext = SDL_GetClipboardText();
	if (ctext != nullptr)
	{
		// Copied first, because SDL's buffer belongs to the caller and must go back through
		// SDL_free.
		text = ctext;
		SDL_free(ctext);
	}
	return text;
}

System::PowerState System::toPowerState(SDL_PowerState state)
{
	int index = (int) state;
	// The range is checked before the table is read, so a state of 5 or -1 gives POWER_UNKNOWN.
	if (index < 0 || index >= (int) (sizeof(powerStates) / sizeof(powerStates[0])) || !powerStates[index].present)
		return POWER_UNKNOWN;
	return powerStates[index].value;
}

System::PowerState System::getPowerInfo(int &seconds, int &percent) const
{
	return toPowerState(SDL_GetPowerInfo(&seconds, &percent));
}

} // sdl
} // system
} // dido
