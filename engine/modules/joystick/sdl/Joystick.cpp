/*
 * Implements a joystick on SDL's joystick, game-controller and haptic interfaces. open() takes the
 * joystick handle and, where SDL has a mapping, a controller handle; the haptic device is opened
 * only when vibration is first asked for. Readings check the connection first and give neutral
 * values without one. Vibration keeps a single effect, its strengths and its end time in the
 * vibration member, which close() resets. The getConstant overloads translate between SDL's
 * numbers and the engine's, and serve the platform lookups at the end.
 */
#include "Joystick.h"
#include "haptics/haptics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dido
{
namespace joystick
{
namespace sdl
{

namespace
{

platform::Haptics &H()
{
	return platform::haptics();
}

// Clamped to 0..1; NaN is 0, so no conversion below is undefined.
float unit(float v)
{
	if (!(v > 0.0f))
		return 0.0f;
	return std::min(v, 1.0f);
}

// Our hats in order, centred to left-down, and SDL's value for each.
const Uint8 sdlHats[] = {SDL_HAT_CENTERED, SDL_HAT_UP, SDL_HAT_RIGHT, SDL_HAT_DOWN, SDL_HAT_LEFT,
	SDL_HAT_RIGHTUP, SDL_HAT_RIGHTDOWN, SDL_HAT_LEFTUP, SDL_HAT_LEFTDOWN};

} // anonymous

// Only forgets the state; nothing is stopped or destroyed on the device. An id of -1 means no
// effect is held, and an infinite endtime means there is no end to watch for.
void Joystick::Vibration::reset()
{
	left = right = 0.0f;
	memset(&effect, 0, sizeof(effect));
	memset(data, 0, sizeof(data));
	id = -1;
	endtime = SDL_HAPTIC_INFINITY;
}

Joystick::Joystick(int id)
	: id(id)
{
}

// The result of open() is dropped, so the caller has to ask isConnected() whether it worked.
Joystick::Joystick(int id, int deviceindex)
	: id(id)
{
	open(deviceindex);
}

Joystick::~Joystick()
{
	close();
}

// Closing first lets one object be reopened for a returning device without leaking the old
// handles. After a failed open the instance ID is -1, but the name and GUID of the earlier device
// remain.
bool Joystick::open(int deviceindex)
{
	close();

	joyhandle = SDL_JoystickOpen(deviceindex);
	if (joyhandle != nullptr)
	{
		instanceID = SDL_JoystickInstanceID(joyhandle);

		// A GUID is 16 bytes, written as 32 hex digits plus the terminating zero.
		char cstr[33];
		SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joyhandle), cstr, (int) sizeof(cstr));
		pguid = cstr;

		// The result is ignored because a device without a gamepad mapping still works as a plain
		// joystick. This comes before the name lookup, which may fall back on the controller.
		openGamepad(deviceindex);

		const char *joyname = SDL_JoystickName(joyhandle);
		if (joyname == nullptr && controller != nullptr)
			joyname = SDL_GameControllerName(controller);
		// An unnamed device keeps the name it had.
		if (joyname != nullptr)
			name = joyname;
	}

	return isConnected();
}

// The haptic device and controller go before the joystick handle they were opened alongside.
// Clearing the pointers makes a repeated call harmless, which open() and the destructor rely on.
void Joystick::close()
{
	if (haptic != nullptr)
		H().close(haptic);
	if (controller != nullptr)
		SDL_GameControllerClose(controller);
	if (joyhandle != nullptr)
		SDL_JoystickClose(joyhandle);

	haptic = nullptr;
	controller = nullptr;
	joyhandle = nullptr;
	instanceID = -1;
	vibration.reset();
}

// The handle stays non-null after the device is unplugged until close() runs, so SDL must be asked
// as well.
bool Joystick::isConnected() const
{
	return joyhandle != nullptr && SDL_JoystickGetAttached(joyhandle);
}

const char *Joystick::getName() const
{
	return name.c_str();
}

int Joystick::getAxisCount() const
{
	return isConnected() ? SDL_JoystickNumAxes(joyhandle) : 0;
}

int Joystick::getButtonCount() const
{
	return isConnected() ? SDL_JoystickNumButtons(joyhandle) : 0;
}

int Joystick::getHatCount() const
{
	return isConnected() ? SDL_JoystickNumHats(joyhandle) : 0;
}

// SDL's range of -32768 to 32767 becomes -1 to just under 1, and clampval turns that top value
// into exactly 1. For example 16384 gives 0.5, while 200 gives about 0.006 and so 0.
float Joystick::getAxis(int axisindex) const
{
	if (axisindex < 0 || !isConnected() || axisindex >= getAxisCount())
		return 0;
	return clampval(((float) SDL_JoystickGetAxis(joyhandle, axisindex)) / 32768.0f);
}

std::vector<float> Joystick::getAxes() const
{
	std::vector<float> axes;
	int count = getAxisCount();
	if (!isConnected() || count <= 0)
		return axes;

	axes.reserve(count);
	for (int i = 0; i < count; i++)
		axes.push_back(clampval(((float) SDL_JoystickGetAxis(joyhandle, i)) / 32768.0f));
	return axes;
}

Joystick::Hat Joystick::getHat(int hatindex) const
{
	Hat h = HAT_INVALID;
	if (hatindex < 0 || !isConnected() || hatindex >= getHatCount())
		return h;
	// SDL reports a hat as direction bits. A combination with no entry, such as up with down,
	// leaves h at HAT_INVALID.
	getConstant(SDL_JoystickGetHat(joyhandle, hatindex), h);
	return h;
}

// True if at least one listed button is down. Indices out of range are skipped, and an empty list
// gives false.
bool Joystick::isDown(const std::vector<int> &buttonlist) const
{
	if (!isConnected())
		return false;

	int count = getButtonCount();
	for (int button : buttonlist)
	{
		if (button < 0 || button >= count)
			continue;
		if (SDL_JoystickGetButton(joyhandle, button) == 1)
			return true;
	}
	return false;
}

// A device SDL has no mapping for returns false and leaves a controller already held untouched.
// Otherwise the old one is closed before its pointer is overwritten.
bool Joystick::openGamepad(int deviceindex)
{
	if (!SDL_IsGameController(deviceindex))
		return false;

	if (isGamepad())
	{
		SDL_GameControllerClose(controller);
		controller = nullptr;
	}

	controller = SDL_GameControllerOpen(deviceindex);
	return isGamepad();
}

bool Joystick::isGamepad() const
{
	return controller != nullptr;
}

float Joystick::getGamepadAxis(GamepadAxis axis) const
{
	SDL_GameControllerAxis sdlaxis;
	// getConstant comes last, and sdlaxis is read only after it has succeeded.
	if (!isConnected() || !isGamepad() || !getConstant(axis, sdlaxis))
		return 0.0f;
	return clampval(((float) SDL_GameControllerGetAxis(controller, sdlaxis)) / 32768.0f);
}

bool Joystick::isGamepadDown(const std::vector<GamepadButton> &blist) const
{
	if (!isConnected() || !isGamepad())
		return false;

	for (GamepadButton button : blist)
	{
		SDL_GameControllerButton sdlbutton;
		if (!getConstant(button, sdlbutton))
			continue;
		if (SDL_GameControllerGetButton(controller, sdlbutton) == 1)
			return true;
	}
	return false;
}

void *Joystick::getHandle() const
{
	return joyhandle;
}

std::string Joystick::getGUID() const
{
	return pguid;
}

int Joystick::getInstanceID() const
{
	return instanceID;
}

int Joystick::getID() const
{
	return id;
}

// Makes sure a usable haptic device is held, starting the haptics service on demand. A held device
// is kept while index() knows it; otherwise it is closed and opened anew from the joystick.
bool Joystick::checkCreateHaptic()
{
	if (!isConnected())
		return false;

	if (!H().isStarted() && !H().start())
		return false;

	if (haptic != nullptr && H().index(haptic) != -1)
		return true;

	if (haptic != nullptr)
	{
		H().close(haptic);
		haptic = nullptr;
	}

	haptic = H().openFromJoystick(joyhandle);
	// Effect ids belong to the haptic device that issued them, so an old id must not be used with
	// the new one.
	vibration.reset();

	return haptic != nullptr;
}

// Tests the features in the order setVibration tries them. Asking may itself start haptics and
// open the device.
bool Joystick::isVibrationSupported()
{
	if (!checkCreateHaptic())
		return false;

	unsigned int features = H().query(haptic);

	if ((features & SDL_HAPTIC_LEFTRIGHT) != 0)
		return true;
	if (isGamepad() && (features & SDL_HAPTIC_CUSTOM) != 0)
		return true;
	if ((features & SDL_HAPTIC_SINE) != 0)
		return true;
	return false;
}

// Plays vibration.effect once, which the caller must have filled in. An effect already on the
// device is updated in place; if the update or the run fails, it is destroyed and a new one
// uploaded. The id is kept even if the new effect fails to run, so the next call tries to update
// it.
bool Joystick::runVibrationEffect()
{
	if (vibration.id != -1)
	{
		if (H().updateEffect(haptic, vibration.id, &vibration.effect) == 0)
		{
			if (H().runEffect(haptic, vibration.id, 1) == 0)
				return true;
		}

		// The effect could not be changed: start over with a new one.
		H().destroyEffect(haptic, vibration.id);
		vibration.id = -1;
	}

	vibration.id = H().newEffect(haptic, &vibration.effect);
	return vibration.id != -1 && H().runEffect(haptic, vibration.id, 1) == 0;
}

Uint32 Joystick::vibrationLength(float seconds)
{
	// Written this way round so that NaN, like the default of -1, means no time limit.
	if (!(seconds >= 0.0f))
		return SDL_HAPTIC_INFINITY;

	// The float nearest to the longest 32-bit length in seconds; whatever
	// lies beyond it saturates rather than wrapping.
	double ms = (double) std::min(seconds, 4294967.5f) * 1000.0;
	// The cap itself gives 4294967500 ms and so counts as infinite; the next lower float,
	// 4294967.0, gives 4294967000 ms and stays finite. An ordinary 0.5 gives 500.
	if (ms >= 4294967295.0)
		return SDL_HAPTIC_INFINITY;
	return (Uint32) ms;
}

// Tries up to three kinds of effect in turn, going on to the next when one is unsupported or fails
// to play, then records the strengths and end time for getVibration.
bool Joystick::setVibration(float left, float right, float duration)
{
	left = unit(left);
	right = unit(right);

	// Tested after clamping, so negative or NaN strengths also count as a request to stop.
	if (left == 0.0f && right == 0.0f)
		return setVibration();

	if (!checkCreateHaptic())
		return false;

	unsigned int features = H().query(haptic);
	int axes = H().numAxes(haptic);
	Uint32 length = vibrationLength(duration);

	bool success = false;

	if (!success && (features & SDL_HAPTIC_LEFTRIGHT) != 0)
	{
		// SDL_HapticEffect is a union, so bytes left from another effect type would be read as
		// fields of this one.
		memset(&vibration.effect, 0, sizeof(SDL_HapticEffect));
		vibration.effect.type = SDL_HAPTIC_LEFTRIGHT;

		vibration.effect.leftright.length = length;
		// Left drives the large motor and right the small one. Fractions are cut off: 0.5 gives
		// 32767.
		vibration.effect.leftright.large_magnitude = (Uint16) (int) (left * 65535.0f);
		vibration.effect.leftright.small_magnitude = (Uint16) (int) (right * 65535.0f);

		success = runVibrationEffect();
	}

	// Some gamepads only play a custom effect of one channel per motor.
	if (!success && isGamepad() && (features & SDL_HAPTIC_CUSTOM) != 0 && axes == 2)
	{
		memset(&vibration.effect, 0, sizeof(SDL_HapticEffect));
		vibration.effect.type = SDL_HAPTIC_CUSTOM;

		vibration.effect.custom.length = length;
		vibration.effect.custom.channels = 2;

		vibration.effect.custom.period = 10;
		vibration.effect.custom.samples = 2;
		vibration.effect.custom.data = vibration.data;

		// Samples are interleaved by channel: left, right, left, right. The effect points at this
		// array, so it lives in the object rather than on the stack. A strength of 1 gives 32767,
		// the largest signed 16-bit value.
		vibration.data[0] = vibration.data[2] = (Uint16) (Sint16) (int) (left * 32767.0f);
		vibration.data[1] = vibration.data[3] = (Uint16) (Sint16) (int) (right * 32767.0f);

		success = runVibrationEffect();
	}

	if (!success && (features & SDL_HAPTIC_SINE) != 0)
	{
		memset(&vibration.effect, 0, sizeof(SDL_HapticEffect));
		vibration.effect.type = SDL_HAPTIC_SINE;

		vibration.effect.periodic.length = length;
		vibration.effect.periodic.period = 10;

		// A sine effect has one magnitude, so the stronger side wins: 0.2 and 0.8 play as 0.8.
		float strength = std::max(left, right);
		vibration.effect.periodic.magnitude = (Sint16) (int) (strength * 32767.0f);

		success = runVibrationEffect();
	}

	if (success)
	{
		vibration.left = left;
		vibration.right = right;

		if (length == SDL_HAPTIC_INFINITY)
			vibration.endtime = SDL_HAPTIC_INFINITY;
		else
			vibration.endtime = H().getTicks() + length;
	}
	else
	{
		vibration.left = vibration.right = 0.0f;
		vibration.endtime = SDL_HAPTIC_INFINITY;
	}

	return success;
}

// Stops the effect but keeps its id, so a later start can update it instead of uploading again. If
// stopping fails, the recorded strengths stay as they were.
bool Joystick::setVibration()
{
	bool success = true;

	// With no effect held there is nothing to stop, which is no failure.
	if (H().isStarted() && haptic != nullptr && H().index(haptic) != -1 && vibration.id != -1)
		success = H().stopEffect(haptic, vibration.id) == 0;

	if (success)
		vibration.left = vibration.right = 0.0f;

	return success;
}

void Joystick::getVibration(float &left, float &right)
{
	// For example, with an end time of 5 and a clock at 4294967290, the wrapped difference is 11,
	// so 11 ms remain.
	if (vibration.endtime != SDL_HAPTIC_INFINITY)
	{
		// The end time wraps with SDL's clock; compare as signed.
		if ((Sint32) (vibration.endtime - H().getTicks()) <= 0)
		{
			setVibration();
			// Cleared even if the stop failed, so an expired effect is stopped here only once.
			vibration.endtime = SDL_HAPTIC_INFINITY;
		}
	}

	// Whether the effect still plays; the device may have stopped it.
	if (haptic == nullptr || vibration.id == -1 || H().getEffectStatus(haptic, vibration.id) != 1)
		vibration.left = vibration.right = 0.0f;

	left = vibration.left;
	right = vibration.right;
}

bool Joystick::getConstant(Hat in, Uint8 &out)
{
	if (in <= HAT_INVALID || in > HAT_LEFTDOWN)
		return false;
	// The table starts at HAT_CENTERED, which is 1: HAT_LEFTDOWN, 9, reads the last entry, index
	// 8.
	out = sdlHats[in - HAT_CENTERED];
	return true;
}

bool Joystick::getConstant(Uint8 in, Hat &out)
{
	// Four direction bits reach at most 15.
	if (in > 15)
		return false;
	for (int i = 0; i < (int) (sizeof(sdlHats) / sizeof(sdlHats[0])); i++)
	{
		if (sdlHats[i] == in)
		{
			out = (Hat) (HAT_CENTERED + i);
			return true;
		}
	}
	return false;
}

// Ours are SDL's plus one, left x to right trigger.
bool Joystick::getConstant(SDL_GameControllerAxis in, GamepadAxis &out)
{
	// SDL's right trigger, 5, becomes 6, the last axis below GAMEPAD_AXIS_MAX_ENUM.
	if (in < 0 || in >= SDL_CONTROLLER_AXIS_MAX || in + 1 >= GAMEPAD_AXIS_MAX_ENUM)
		return false;
	out = (GamepadAxis) (in + 1);
	return true;
}

bool Joystick::getConstant(GamepadAxis in, SDL_GameControllerAxis &out)
{
	// The invalid value is refused, since subtracting one from it would give -1.
	if (in <= GAMEPAD_AXIS_INVALID || in >= GAMEPAD_AXIS_MAX_ENUM)
		return false;
	out = (SDL_GameControllerAxis) (in - 1);
	return true;
}

// Ours are SDL's plus one, A to pad right.
bool Joystick::getConstant(SDL_GameControllerButton in, GamepadButton &out)
{
	// SDL's pad right, 14, becomes 15; any SDL button after it reaches GAMEPAD_BUTTON_MAX_ENUM and
	// is refused.
	if (in < 0 || in + 1 >= GAMEPAD_BUTTON_MAX_ENUM)
		return false;
	out = (GamepadButton) (in + 1);
	return true;
}

bool Joystick::getConstant(GamepadButton in, SDL_GameControllerButton &out)
{
	if (in <= GAMEPAD_BUTTON_INVALID || in >= GAMEPAD_BUTTON_MAX_ENUM)
		return false;
	out = (SDL_GameControllerButton) (in - 1);
	return true;
}

} // sdl

bool Joystick::getHatFromPlatform(int hat, Hat &out)
{
	// The range is tested on the int because the cast would wrap: 256 would become 0 and read as
	// centred.
	return hat >= 0 && hat <= 0xFF && sdl::Joystick::getConstant((Uint8) hat, out);
}

// Checked before the casts: SDL's bytes may hold values past its enumerations.
bool Joystick::getGamepadAxisFromPlatform(int axis, GamepadAxis &out)
{
	return axis >= 0 && axis < SDL_CONTROLLER_AXIS_MAX && sdl::Joystick::getConstant((SDL_GameControllerAxis) axis, out);
}

bool Joystick::getGamepadButtonFromPlatform(int button, GamepadButton &out)
{
	return button >= 0 && button < SDL_CONTROLLER_BUTTON_MAX
		&& sdl::Joystick::getConstant((SDL_GameControllerButton) button, out);
}
} // joystick
} // dido
