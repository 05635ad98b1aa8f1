#pragma once

// dido.system: questions about the device (OS, processors, power), the
// clipboard, opening URLs and vibration.
// Back ends: sdl (SDL2 for power, processors and the clipboard).
// Depends on: common, platform (UIKit's openURL, AudioToolbox's vibration).

#include "common/Module.h"
#include "common/StringMap.h"

#include <string>

namespace dido
{
namespace system
{

// Questions about the device, the clipboard, URLs and vibration.
class System : public Module
{
public:
	// The one creation point: the first of the module's back ends that starts.
	static System *create();

	enum PowerState
	{
		POWER_UNKNOWN,
		POWER_BATTERY,
		POWER_NO_BATTERY,
		POWER_CHARGING,
		POWER_CHARGED,
		POWER_MAX_ENUM
	};

	System();
	virtual ~System();

	ModuleType getModuleType() const override { return MODULE_SYSTEM; }

	virtual int getProcessorCount() const = 0;
	virtual void setClipboardText(const std::string &text) const = 0;
	virtual std::string getClipboardText() const = 0;
	// Fills the remaining seconds and percentage (-1 when unknown).
	virtual PowerState getPowerInfo(int &seconds, int &percent) const = 0;
	virtual bool openURL(const std::string &url) const;
	// The device vibrates once; the duration is not used.
	virtual void vibrate(double seconds) const;

	const char *getOS() const;

	static bool getConstant(const char *in, PowerState &out);
	static bool getConstant(PowerState in, const char *&out);

private:
	static StringMap<PowerState, POWER_MAX_ENUM>::Entry powerEntries[];
	static StringMap<PowerState, POWER_MAX_ENUM> powerStates;
};

} // system
} // dido
