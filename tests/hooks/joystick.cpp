// Joystick and haptic test controls, exported from the test executable only:
// SDL's virtual joysticks stand for devices plugged in and out, and a scripted
// haptic device stands behind them (no haptic device exists here).

#include "dido_inputhooks.h"
#include "config.h"
#include "haptics/haptics.h"

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace
{

// A handle given to a test is an index into this list. Detaching nulls the slot and never erases
// it, so later handles keep their numbers and an old one isn't given to another device.
std::vector<SDL_Joystick *> sticks;

// Null stands both for a handle out of range and for one already detached, so callers need a
// single check.
SDL_Joystick *stick(int handle)
{
	if (handle < 0 || (size_t) handle >= sticks.size())
		return nullptr;
	return sticks[handle];
}

int deviceIndexOf(SDL_Joystick *joystick)
{
	// A device index shifts when another device comes or goes, while the instance ID stays with
	// the device. The index is therefore looked up afresh for each use and not kept beside the
	// handle.
	SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
	for (int i = 0; i < SDL_NumJoysticks(); i++)
	{
		if (SDL_JoystickGetDeviceInstanceID(i) == id)
			return i;
	}
	return -1;
}

// Logs the calls that open, close or drive effects, one line each, and plays effects against a
// clock that the test moves by hand. A call is logged before it is checked, so refused effect
// calls show in the log too.
class FakeHaptics : public dido::platform::Haptics
{
public:
	unsigned int effects = 0;
	int axes = 0;
	bool stopFails = false;
	std::string calls;
	std::string taken;

	void restart(unsigned int e, int n, bool fails)
	{
		effects = e;
		axes = n;
		stopFails = fails;
		// A new generation changes the value of handle(), so a handle from before the restart
		// matches no more in close() or index(). The log and the clock carry on from where they
		// were.
		generation++;
		opened = false;
		playing.clear();
		nextEffect = 0;
	}

	bool isStarted() override { return true; }
	bool start() override { return true; }
	void stop() override {}

	SDL_Haptic *openFromJoystick(SDL_Joystick *) override
	{
		calls += "open\n";
		opened = true;
		return handle();
	}
	void close(SDL_Haptic *h) override
	{
		// Closing a handle of an earlier generation does nothing and leaves no line in the log.
		if (h == handle())
		{
			calls += "close\n";
			opened = false;
		}
	}
	int index(SDL_Haptic *h) override { return opened && h == handle() ? 0 : -1; }
	unsigned int query(SDL_Haptic *) override { return effects; }
	int numAxes(SDL_Haptic *) override { return axes; }

	int newEffect(SDL_Haptic *, SDL_HapticEffect *effect) override
	{
		calls += "new " + describe(*effect) + "\n";
		// The type is one bit and effects a mask of the supported ones. A refused effect uses up
		// no id: the next one accepted still gets the next number in line.
		if ((effects & effect->type) == 0)
			return -1;
		int id = nextEffect++;
		lengths[id] = length(*effect);
		return id;
	}
	int updateEffect(SDL_Haptic *, int effect, SDL_HapticEffect *data) override
	{
		calls += "update " + std::to_string(effect) + " " + describe(*data) + "\n";
		if (lengths.count(effect) == 0 || (effects & data->type) == 0)
			return -1;
		// The start time in playing stays as it was, so a running effect is measured with its new
		// length from its old start. Started at 1000 and updated at 1300 to a length of 200, it
		// has already ended.
		lengths[effect] = length(*data);
		return 0;
	}
	int runEffect(SDL_Haptic *, int effect, Uint32) override
	{
		calls += "run " + std::to_string(effect) + "\n";
		if (lengths.count(effect) == 0)
			return -1;
		// Running an effect again overwrites its start time, so its length counts from now once
		// more. The iteration count is ignored: one run lasts one length.
		playing[effect] = now;
		return 0;
	}
	void destroyEffect(SDL_Haptic *, int effect) override
	{
		calls += "destroy " + std::to_string(effect) + "\n";
		lengths.erase(effect);
		playing.erase(effect);
	}
	int stopEffect(SDL_Haptic *, int effect) override
	{
		calls += "stop " + std::to_string(effect) + "\n";
		// As SDL: no such effect is an error.
		if (lengths.count(effect) == 0 || stopFails)
			return -1;
		playing.erase(effect);
		return 0;
	}
	int getEffectStatus(SDL_Haptic *, int effect) override
	{
		auto it = playing.find(effect);
		if (it == playing.end())
			return 0;
		// Nothing removes an effect when its time is up; the end is worked out here. With length
		// 500 and start 1000 the status is 1 up to 1499 and 0 from 1500. The unsigned subtraction
		// stays right when the clock wraps.
		Uint32 len = lengths[effect];
		return len == SDL_HAPTIC_INFINITY || now - it->second < len ? 1 : 0;
	}

	Uint32 getTicks() override { return now; }

	// Moves only through zsim_haptic_advance, so effects end at exact times however slow the
	// machine is.
	Uint32 now = 1000;

private:
	// An invented address that is compared and never dereferenced: 0x1010 in generation 1, 0x1020
	// in generation 2.
	SDL_Haptic *handle() const { return (SDL_Haptic *) (uintptr_t) (0x1000 + generation * 16); }

	static Uint32 length(const SDL_HapticEffect &e)
	{
		switch (e.type)
		{
		case SDL_HAPTIC_LEFTRIGHT: return e.leftright.length;
		case SDL_HAPTIC_CUSTOM: return e.custom.length;
		default: return e.periodic.length;
		}
	}

	static std::string describe(const SDL_HapticEffect &e)
	{
		std::string s;
		switch (e.type)
		{
		case SDL_HAPTIC_LEFTRIGHT:
			s = "leftright length=" + std::to_string(e.leftright.length) + " large=" + std::to_string(e.leftright.large_magnitude)
				+ " small=" + std::to_string(e.leftright.small_magnitude);
			break;
		case SDL_HAPTIC_CUSTOM:
			s = "custom length=" + std::to_string(e.custom.length) + " channels=" + std::to_string(e.custom.channels)
				+ " period=" + std::to_string(e.custom.period) + " samples=" + std::to_string(e.custom.samples) + " data=";
			// Lists the samples of every channel: 2 channels of 3 samples give 6 values. SDL
			// declares the data unsigned, so the cast shows 65535 as -1.
			for (int i = 0; i < e.custom.channels * e.custom.samples; i++)
				s += (i > 0 ? "," : "") + std::to_string((Sint16) e.custom.data[i]);
			break;
		case SDL_HAPTIC_SINE:
			s = "sine length=" + std::to_string(e.periodic.length) + " period=" + std::to_string(e.periodic.period)
				+ " magnitude=" + std::to_string(e.periodic.magnitude);
			break;
		default:
			s = "type " + std::to_string(e.type);
		}
		return s;
	}

	int generation = 0;
	bool opened = false;
	int nextEffect = 0;
	std::map<int, Uint32> lengths;
	std::map<int, Uint32> playing;
};

FakeHaptics fake;

} // anonymous

// Returns a handle for the other joystick controls, or -1 when SDL refuses the device.
DIDO_EXPORT int zsim_joystick_attach(int gamepad, const char *name, int vendor, int product, int naxes, int nbuttons, int nhats)
{
	// Games in these tests may run with a window that has no focus.
	SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");

	SDL_VirtualJoystickDesc desc;
	// Fields not set below, SDL's optional callbacks among them, must be zero and not stack
	// contents.
	SDL_zero(desc);
	desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
	desc.type = gamepad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
	desc.naxes = (Uint16) naxes;
	desc.nbuttons = (Uint16) nbuttons;
	desc.nhats = (Uint16) nhats;
	desc.vendor_id = (Uint16) vendor;
	desc.product_id = (Uint16) product;
	desc.name = name;

	int index = SDL_JoystickAttachVirtualEx(&desc);
	if (index < 0)
		return -1;

	// SDL shares one handle per device: this is the engine's too.
	SDL_Joystick *joystick = SDL_JoystickOpen(index);
	if (joystick == nullptr)
	{
		// Without this a device that no handle reaches would stay plugged in for the rest of the
		// run.
		SDL_JoystickDetachVirtual(index);
		return -1;
	}

	sticks.push_back(joystick);
	return (int) sticks.size() - 1;
}

DIDO_EXPORT int zsim_joystick_detach(int handle)
{
	SDL_Joystick *joystick = stick(handle);
	if (joystick == nullptr)
		return 0;
	// The lookup needs the joystick still open, so it comes before the close. The slot is emptied
	// even if the detach fails; a second detach of the same handle returns 0.
	int index = deviceIndexOf(joystick);
	int ok = index >= 0 && SDL_JoystickDetachVirtual(index) == 0;
	SDL_JoystickClose(joystick);
	sticks[handle] = nullptr;
	return ok ? 1 : 0;
}

DIDO_EXPORT int zsim_joystick_axis(int handle, int axis, int value)
{
	SDL_Joystick *joystick = stick(handle);
	// SDL applies virtual values at its next joystick update, not at once; the same holds for
	// buttons and hats. The value must fit 16 bits: 40000 would arrive as -25536.
	return joystick != nullptr && SDL_JoystickSetVirtualAxis(joystick, axis, (Sint16) value) == 0 ? 1 : 0;
}

DIDO_EXPORT int zsim_joystick_button(int handle, int button, int down)
{
	SDL_Joystick *joystick = stick(handle);
	return joystick != nullptr && SDL_JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED) == 0 ? 1 : 0;
}

DIDO_EXPORT int zsim_joystick_hat(int handle, int hat, int value)
{
	SDL_Joystick *joystick = stick(handle);
	return joystick != nullptr && SDL_JoystickSetVirtualHat(joystick, hat, (Uint8) value) == 0 ? 1 : 0;
}

DIDO_EXPORT void zsim_haptic_install(unsigned int effects, int naxes, int stopfails)
{
	// The state is reset first, so the engine never sees the new device with the old settings.
	fake.restart(effects, naxes, stopfails != 0);
	dido::platform::setHaptics(&fake);
}

DIDO_EXPORT void zsim_haptic_remove(void)
{
	dido::platform::setHaptics(nullptr);
}

DIDO_EXPORT void zsim_haptic_advance(unsigned int ms)
{
	fake.now += ms;
}

DIDO_EXPORT const char *zsim_haptic_calls(void)
{
	// The text moves to a member because the caller gets a bare pointer, good until the next call.
	// Clearing the log means each call returns only what was logged since the one before.
	fake.taken = fake.calls;
	fake.calls.clear();
	return fake.taken.c_str();
}
