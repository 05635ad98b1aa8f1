#pragma once

#include "modules/system/System.h"

#include <SDL.h>

namespace dido
{
namespace system
{
namespace sdl
{

class System : public dido::system::System
{
public:
	System();
	virtual ~System();

	const char *getName() const override;

	int getProcessorCount() const override;
	void setClipboardText(const std::string &text) const override;
	std::string getClipboardText() const override;
	PowerState getPowerInfo(int &seconds, int &percent) const override;

	// The platform's power state as ours: unknown for any value outside the table.
	static PowerState toPowerState(SDL_PowerState state);

private:
	struct PowerEntry
	{
		PowerState value;
		bool present;
	};

	static const PowerEntry powerStates[5];
};

} // sdl
} // system
} // dido
