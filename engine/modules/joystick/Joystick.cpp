/*
 * Holds the parts of a joystick that need no platform call: the names scripts use for hats,
 * gamepad axes, gamepad buttons and input types, and the dead zone for axis readings. Each name
 * table feeds one StringMap, and the getConstant overloads search that map in either direction.
 * The type of the input and output arguments picks both the map and the direction.
 */
#include "Joystick.h"

#include <cmath>

namespace dido
{
namespace joystick
{

namespace
{

// HAT_INVALID has no name here, nor do the invalid values in the axis and button tables below.
const StringMap<Joystick::Hat, Joystick::HAT_MAX_ENUM>::Entry hatEntries[] = {
	{"c", Joystick::HAT_CENTERED},
	{"u", Joystick::HAT_UP},
	{"r", Joystick::HAT_RIGHT},
	{"d", Joystick::HAT_DOWN},
	{"l", Joystick::HAT_LEFT},
	{"ru", Joystick::HAT_RIGHTUP},
	{"rd", Joystick::HAT_RIGHTDOWN},
	{"lu", Joystick::HAT_LEFTUP},
	{"ld", Joystick::HAT_LEFTDOWN},
};

const StringMap<Joystick::GamepadAxis, Joystick::GAMEPAD_AXIS_MAX_ENUM>::Entry axisEntries[] = {
	{"leftx", Joystick::GAMEPAD_AXIS_LEFTX},
	{"lefty", Joystick::GAMEPAD_AXIS_LEFTY},
	{"rightx", Joystick::GAMEPAD_AXIS_RIGHTX},
	{"righty", Joystick::GAMEPAD_AXIS_RIGHTY},
	{"triggerleft", Joystick::GAMEPAD_AXIS_TRIGGERLEFT},
	{"triggerright", Joystick::GAMEPAD_AXIS_TRIGGERRIGHT},
};

const StringMap<Joystick::GamepadButton, Joystick::GAMEPAD_BUTTON_MAX_ENUM>::Entry buttonEntries[] = {
	{"a", Joystick::GAMEPAD_BUTTON_A},
	{"b", Joystick::GAMEPAD_BUTTON_B},
	{"x", Joystick::GAMEPAD_BUTTON_X},
	{"y", Joystick::GAMEPAD_BUTTON_Y},
	{"back", Joystick::GAMEPAD_BUTTON_BACK},
	{"guide", Joystick::GAMEPAD_BUTTON_GUIDE},
	{"start", Joystick::GAMEPAD_BUTTON_START},
	{"leftstick", Joystick::GAMEPAD_BUTTON_LEFTSTICK},
	{"rightstick", Joystick::GAMEPAD_BUTTON_RIGHTSTICK},
	{"leftshoulder", Joystick::GAMEPAD_BUTTON_LEFTSHOULDER},
	{"rightshoulder", Joystick::GAMEPAD_BUTTON_RIGHTSHOULDER},
	{"dpup", Joystick::GAMEPAD_BUTTON_DPAD_UP},
	{"dpdown", Joystick::GAMEPAD_BUTTON_DPAD_DOWN},
	{"dpleft", Joystick::GAMEPAD_BUTTON_DPAD_LEFT},
	{"dpright", Joystick::GAMEPAD_BUTTON_DPAD_RIGHT},
};

// INPUT_TYPE_MAX_ENUM, which marks an absent input in JoystickInput, is left without a name.
const StringMap<Joystick::InputType, Joystick::INPUT_TYPE_MAX_ENUM>::Entry inputEntries[] = {
	{"axis", Joystick::INPUT_TYPE_AXIS},
	{"button", Joystick::INPUT_TYPE_BUTTON},
	{"hat", Joystick::INPUT_TYPE_HAT},
};

// Built on first use, so no other library's start-up reads them before they exist.
const StringMap<Joystick::Hat, Joystick::HAT_MAX_ENUM> &hats()
{
	static const StringMap<Joystick::Hat, Joystick::HAT_MAX_ENUM> map(hatEntries);
	return map;
}

// A function-local static is initialised once, even if several threads make the first call
// together.
const StringMap<Joystick::GamepadAxis, Joystick::GAMEPAD_AXIS_MAX_ENUM> &axes()
{
	static const StringMap<Joystick::GamepadAxis, Joystick::GAMEPAD_AXIS_MAX_ENUM> map(axisEntries);
	return map;
}

const StringMap<Joystick::GamepadButton, Joystick::GAMEPAD_BUTTON_MAX_ENUM> &buttons()
{
	static const StringMap<Joystick::GamepadButton, Joystick::GAMEPAD_BUTTON_MAX_ENUM> map(buttonEntries);
	return map;
}

const StringMap<Joystick::InputType, Joystick::INPUT_TYPE_MAX_ENUM> &inputTypes()
{
	static const StringMap<Joystick::InputType, Joystick::INPUT_TYPE_MAX_ENUM> map(inputEntries);
	return map;
}

} // anonymous

// Values between the thresholds pass through unscaled, so output jumps from 0 to about 0.01 rather
// than rising from 0. For example 0.005 gives 0, 0.5 stays 0.5 and 0.995 gives 1. NaN fails every
// comparison and is returned as it is. The double comparison matters at the edge: 0.01f is
// slightly below 0.01, so it gives 0.
float Joystick::clampval(float x)
{
	// The small threshold is compared in double, the ends in float.
	if (std::fabs((double) x) < 0.01)
		return 0.0f;
	if (x < -0.99f)
		return -1.0f;
	if (x > 0.99f)
		return 1.0f;
	return x;
}

// These overloads pass on the map's result, so callers should test it before using out.
bool Joystick::getConstant(const char *in, Hat &out) { return hats().find(in, out); }
bool Joystick::getConstant(Hat in, const char *&out) { return hats().find(in, out); }
bool Joystick::getConstant(const char *in, GamepadAxis &out) { return axes().find(in, out); }
bool Joystick::getConstant(GamepadAxis in, const char *&out) { return axes().find(in, out); }
bool Joystick::getConstant(const char *in, GamepadButton &out) { return buttons().find(in, out); }
bool Joystick::getConstant(GamepadButton in, const char *&out) { return buttons().find(in, out); }
bool Joystick::getConstant(const char *in, InputType &out) { return inputTypes().find(in, out); }
bool Joystick::getConstant(InputType in, const char *&out) { return inputTypes().find(in, out); }

} // joystick
} // dido
