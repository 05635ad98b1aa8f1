#pragma once

// The joystick module: every controller the platform reports, as Joystick
// objects that are kept and reused when a device comes back; gamepad mappings
// in SDL's game-controller format, set, read, loaded and saved. Back end:
// sdl/. Depends on common and platform (haptics for vibration).

#include "common/Module.h"
#include "Joystick.h"

#include <string>

namespace dido
{
namespace joystick
{

class JoystickModule : public Module
{
public:
	static JoystickModule *create();

	virtual ~JoystickModule() {}

	ModuleType getModuleType() const override { return MODULE_JOYSTICK; }

	// The joystick of a new device, or null; the module keeps it.
	virtual Joystick *addJoystick(int deviceindex) = 0;
	virtual void removeJoystick(Joystick *joystick) = 0;
	virtual Joystick *getJoystickFromID(int instanceid) = 0;

	// The connected joysticks, in the order they came.
	virtual Joystick *getJoystick(int joyindex) = 0;
	virtual int getIndex(const Joystick *joystick) = 0;
	virtual int getJoystickCount() const = 0;

	virtual bool setGamepadMapping(const std::string &guid, Joystick::GamepadInput gpinput, Joystick::JoystickInput joyinput) = 0;
	virtual Joystick::JoystickInput getGamepadMapping(const std::string &guid, Joystick::GamepadInput gpinput) = 0;
	virtual void loadGamepadMappings(const std::string &mappings) = 0;
	virtual std::string saveGamepadMappings() = 0;
};

} // joystick
} // dido
