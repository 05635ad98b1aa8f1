/*
 * Declares a joystick backed by SDL, as an object that can outlive the device it stands for. The
 * module constructs it with an id, calls open with a device index, and calls close when the device
 * is removed. A closed object is kept and opened again when a device with the same GUID appears.
 * The conversions translate between SDL's values and the engine's, and the module's mapping text
 * is built on them.
 */
#pragma once

#include "modules/joystick/Joystick.h"

#include <SDL.h>

namespace dido
{
namespace joystick
{
namespace sdl
{

class Joystick : public dido::joystick::Joystick
{
public:
	explicit Joystick(int id);
	Joystick(int id, int deviceindex);
	virtual ~Joystick();

	bool open(int deviceindex) override;
	void close() override;
	bool isConnected() const override;

	const char *getName() const override;

	int getAxisCount() const override;
	int getButtonCount() const override;
	int getHatCount() const override;

	float getAxis(int axisindex) const override;
	std::vector<float> getAxes() const override;
	Hat getHat(int hatindex) const override;
	bool isDown(const std::vector<int> &buttonlist) const override;

	// The module also calls this on a joystick that is already open, once a new mapping makes SDL
	// treat its device as a gamepad.
	bool openGamepad(int deviceindex) override;
	bool isGamepad() const override;
	float getGamepadAxis(GamepadAxis axis) const override;
	bool isGamepadDown(const std::vector<GamepadButton> &blist) const override;

	void *getHandle() const override;
	// Has to stay readable after close: the module finds the object for a returning device by
	// comparing the GUIDs of unconnected joysticks.
	std::string getGUID() const override;
	int getInstanceID() const override;
	int getID() const override;

	bool isVibrationSupported() override;
	bool setVibration(float left, float right, float duration = -1.0f) override;
	bool setVibration() override;
	void getVibration(float &left, float &right) override;

	// SDL's values for ours and back; false where there is no pair.
	static bool getConstant(Hat in, Uint8 &out);
	static bool getConstant(Uint8 in, Hat &out);
	static bool getConstant(SDL_GameControllerAxis in, GamepadAxis &out);
	static bool getConstant(GamepadAxis in, SDL_GameControllerAxis &out);
	static bool getConstant(SDL_GameControllerButton in, GamepadButton &out);
	static bool getConstant(GamepadButton in, SDL_GameControllerButton &out);

	// The millisecond length of a vibration of that many seconds: negative or
	// NaN, and anything beyond 32 bits, is SDL's infinite length.
	static Uint32 vibrationLength(float seconds);

private:
	struct Vibration
	{
		float left = 0.0f;
		float right = 0.0f;
		SDL_HapticEffect effect;
		Uint16 data[4];
		int id = -1;
		Uint32 endtime = SDL_HAPTIC_INFINITY;

		Vibration() { reset(); }
		void reset();
	};

	bool checkCreateHaptic();
	bool runVibrationEffect();

	SDL_Joystick *joyhandle = nullptr;
	SDL_GameController *controller = nullptr;
	SDL_Haptic *haptic = nullptr;
	int instanceID = -1;
	std::string pguid;
	int id;
	std::string name;
	Vibration vibration;
};

} // sdl
} // joystick
} // dido
