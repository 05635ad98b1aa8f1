#pragma once

// SDL's haptic layer, as the joystick module uses it for vibration. Every
// haptic call (and the clock that times an effect) goes through here, so a
// test can stand in a device with chosen effects; no haptic device exists on
// a desktop without one plugged in. On the device, vibration is only as good
// as the platform's haptic support in SDL.

#include <SDL.h>

namespace dido
{
namespace platform
{

class Haptics
{
public:
	virtual ~Haptics() {}

	// The haptic subsystem: whether it runs; start it (false on failure); stop it.
	virtual bool isStarted() = 0;
	virtual bool start() = 0;
	virtual void stop() = 0;

	virtual SDL_Haptic *openFromJoystick(SDL_Joystick *joystick) = 0;
	virtual void close(SDL_Haptic *haptic) = 0;
	// -1 when the device is gone.
	virtual int index(SDL_Haptic *haptic) = 0;
	// SDL_HAPTIC_* flags of the effects it plays.
	virtual unsigned int query(SDL_Haptic *haptic) = 0;
	virtual int numAxes(SDL_Haptic *haptic) = 0;

	// SDL's results: an effect id or -1; 0 on success, negative on failure.
	virtual int newEffect(SDL_Haptic *haptic, SDL_HapticEffect *effect) = 0;
	virtual int updateEffect(SDL_Haptic *haptic, int effect, SDL_HapticEffect *data) = 0;
	virtual int runEffect(SDL_Haptic *haptic, int effect, Uint32 iterations) = 0;
	virtual void destroyEffect(SDL_Haptic *haptic, int effect) = 0;
	virtual int stopEffect(SDL_Haptic *haptic, int effect) = 0;
	// 1 playing, 0 not, negative on failure.
	virtual int getEffectStatus(SDL_Haptic *haptic, int effect) = 0;

	// Milliseconds, as SDL_GetTicks.
	virtual Uint32 getTicks() = 0;
};

// The haptics in use: SDL's unless replaced.
Haptics &haptics();

// Replaces them (the caller keeps ownership); null restores SDL's.
void setHaptics(Haptics *replacement);

} // platform
} // dido
