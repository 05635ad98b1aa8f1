/*
 * Routes haptic calls to SDL or to a replacement set at run time. Callers fetch the current object
 * through haptics() and call its methods; the SDL version holds no state and passes arguments and
 * results straight through, turning only the subsystem checks into a bool.
 */
#include "haptics/haptics.h"

#include <atomic>

namespace dido
{
namespace platform
{

namespace
{

class SDLHaptics : public Haptics
{
public:
	bool isStarted() override { return SDL_WasInit(SDL_INIT_HAPTIC) != 0; }
	// SDL counts subsystem starts, so each successful start needs its own stop before the
	// subsystem shuts down.
	bool start() override { return SDL_InitSubSystem(SDL_INIT_HAPTIC) >= 0; }
	void stop() override { SDL_QuitSubSystem(SDL_INIT_HAPTIC); }

	SDL_Haptic *openFromJoystick(SDL_Joystick *joystick) override { return SDL_HapticOpenFromJoystick(joystick); }
	void close(SDL_Haptic *haptic) override { SDL_HapticClose(haptic); }
	int index(SDL_Haptic *haptic) override { return SDL_HapticIndex(haptic); }
	unsigned int query(SDL_Haptic *haptic) override { return SDL_HapticQuery(haptic); }
	int numAxes(SDL_Haptic *haptic) override { return SDL_HapticNumAxes(haptic); }

	int newEffect(SDL_Haptic *haptic, SDL_HapticEffect *effect) override { return SDL_HapticNewEffect(haptic, effect); }
	int updateEffect(SDL_Haptic *haptic, int effect, SDL_HapticEffect *data) override
	{
		return SDL_HapticUpdateEffect(haptic, effect, data);
	}
	int runEffect(SDL_Haptic *haptic, int effect, Uint32 iterations) override
	{
		return SDL_HapticRunEffect(haptic, effect, iterations);
	}
	void destroyEffect(SDL_Haptic *haptic, int effect) override { SDL_HapticDestroyEffect(haptic, effect); }
	int stopEffect(SDL_Haptic *haptic, int effect) override { return SDL_HapticStopEffect(haptic, effect); }
	int getEffectStatus(SDL_Haptic *haptic, int effect) override { return SDL_HapticGetEffectStatus(haptic, effect); }

	Uint32 getTicks() override { return SDL_GetTicks(); }
};

// Never destroyed: a Lua thread may still vibrate a joystick while the
// process exits.
Haptics &sdlHaptics = *new SDLHaptics;
// Null means SDL's own. The atomic covers only the pointer: a replacement must outlive every use
// of a reference haptics() has handed out.
std::atomic<Haptics *> current{nullptr};

} // anonymous

Haptics &haptics()
{
	// Loaded once into a local, since a second read after the test could find null stored by
	// another thread.
	Haptics *h = current.load();
	return h != nullptr ? *h : sdlHaptics;
}

void setHaptics(Haptics *replacement)
{
	current.store(replacement);
}

} // platform
} // dido
