#pragma once

#include "modules/joystick/JoystickModule.h"
#include "Joystick.h"

#include <list>
#include <map>
#include <string>
#include <vector>

namespace dido
{
namespace joystick
{
namespace sdl
{

class JoystickModule : public dido::joystick::JoystickModule
{
public:
	// Throws when SDL's joystick subsystems cannot start.
	JoystickModule();
	virtual ~JoystickModule();

	const char *getName() const override;

	dido::joystick::Joystick *addJoystick(int deviceindex) override;
	void removeJoystick(dido::joystick::Joystick *joystick) override;
	dido::joystick::Joystick *getJoystickFromID(int instanceid) override;

	dido::joystick::Joystick *getJoystick(int joyindex) override;
	int getIndex(const dido::joystick::Joystick *joystick) override;
	int getJoystickCount() const override;

	bool setGamepadMapping(const std::string &guid, Joystick::GamepadInput gpinput, Joystick::JoystickInput joyinput) override;
	Joystick::JoystickInput getGamepadMapping(const std::string &guid, Joystick::GamepadInput gpinput) override;
	void loadGamepadMappings(const std::string &mappings) override;
	std::string saveGamepadMappings() override;

	// The mapping text, one step at a time. A mapping is fields separated by
	// commas: the GUID, the device's name, then control:input entries.

	// SDL's name of a gamepad control; throws for none.
	static std::string stringFromGamepadInput(Joystick::GamepadInput gpinput);
	// "a2", "b0", "h1.4"; empty for a negative index or a hat without SDL value.
	static std::string stringFromJoystickInput(const Joystick::JoystickInput &joyinput);
	// The input an entry names; type INPUT_TYPE_MAX_ENUM when it is none we read.
	static Joystick::JoystickInput JoystickInputFromString(const std::string &str);

	// Every field ending in a comma, without empty or platform fields: SDL
	// hands mappings back with its platform last and no comma after it.
	static std::string normaliseMapping(const std::string &mapstr);
	// Removes the entries bound to exactly that input.
	static void removeBindFromMapString(std::string &mapstr, const std::string &joybindstr);
	// Binds the control to the input, in place of its entry or after the last.
	static void setBindInMapString(std::string &mapstr, const std::string &control, const std::string &joybindstr);
	// The input the control is bound to; empty when none.
	static std::string getBindFromMapString(const std::string &mapstr, const std::string &control);

private:
	std::string getDeviceGUID(int deviceindex) const;
	void checkGamepads(const std::string &guid) const;

	std::vector<dido::joystick::Joystick *> activeSticks;
	std::list<dido::joystick::Joystick *> joysticks;
	std::map<std::string, bool> recentGamepadGUIDs;
};

} // sdl
} // joystick
} // dido
