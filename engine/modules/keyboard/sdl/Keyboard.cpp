/*
 * Answers keyboard queries from SDL by translating between the module's own numbers and SDL's.
 * Scancodes go through a fixed two-way table; keys go through keymap(), which works out each SDL
 * keycode from the key's name, and SDL then applies the current layout between keycode and
 * scancode. The tables are built on first use and not changed afterwards, and the static lookups
 * use no Keyboard object, so events can be translated without one. Key repeat is only a stored
 * flag here.
 */
#include "Keyboard.h"
#include "common/Module.h"
#include "common/convert.h"
#include "modules/window/Window.h"

#include <SDL.h>

#include <cstring>
#include <map>
#include <string>

namespace dido
{
namespace keyboard
{
namespace sdl
{

namespace
{

const int SDL_SCANCODE_SLOTS = 512;

// SDL's scancode for each of ours: runs of consecutive values.
int sdlScancodeOf(int scancode)
{
	if (scancode == 0)
		return 0;
	// Each limit is the last value of a run, as SDL leaves numbers unused in between: 126 gives
	// 129, but 127 gives 133. The highest value, 240, gives 284, which fits the 512 slots.
	if (scancode <= 126)
		return scancode + 3;
	if (scancode <= 158)
		return scancode + 6;
	if (scancode <= 204)
		return scancode + 17;
	if (scancode <= 212)
		return scancode + 19;
	return scancode + 44;
}

struct ScancodeTable
{
	struct Slot
	{
		uint32_t value = 0;
		// Tells an empty slot from one that maps to 0, as the unknown scancode does.
		bool set = false;
	};
	Slot toSDL[SDL_SCANCODE_SLOTS];
	Slot fromSDL[SDL_SCANCODE_SLOTS];

	ScancodeTable()
	{
		for (int s = 0; s < dido::keyboard::Keyboard::SCANCODE_MAX_ENUM; s++)
		{
			int sdl = sdlScancodeOf(s);
			if (s < SDL_SCANCODE_SLOTS)
				toSDL[s] = {(uint32_t) sdl, true};
			if (sdl < SDL_SCANCODE_SLOTS)
				fromSDL[sdl] = {(uint32_t) s, true};
		}
	}
};

const ScancodeTable &scancodeTable()
{
	static const ScancodeTable table;
	return table;
}

struct KeyMap
{
	uint32_t codes[dido::keyboard::Keyboard::KEY_MAX_ENUM] = {};

	KeyMap()
	{
		using K = dido::keyboard::Keyboard;
		for (int k = 0; k < K::KEY_MAX_ENUM; k++)
		{
			const char *name = nullptr;
			K::getConstant((K::Key) k, name);
			if (k == 0)
				codes[k] = 0;
			else if (k <= 5)
			{
				// Keys 1 to 5 have whole words as names, so their character codes are listed: key
				// 1, "return", takes named[0], which is 13.
				static const uint32_t named[] = {13, 27, 8, 9, 32};
				codes[k] = named[k - 1];
			}
			else if (k <= 69)
				codes[k] = (unsigned char) name[0];
			else if (strcmp(name, "delete") == 0)
				codes[k] = 127;
			else
			{
				// The application keys are named "ac..." among the scancodes.
				std::string scname = name;
				// Key 176, "appsearch", loses "app" and becomes "acsearch", which is scancode 224
				// here and 268 in SDL, so its keycode is 0x4000010C.
				if (k >= 176 && k <= 182)
					scname = "ac" + scname.substr(3);
				K::Scancode sc = K::SCANCODE_UNKNOWN;
				SDL_Scancode sdl = SDL_SCANCODE_UNKNOWN;
				// The first call looks up the name, the second SDL's number; the overloads in
				// sdl::Keyboard hide the base class's, hence the K:: on the first. Bit 30 is SDL's
				// mark for keycodes made from a scancode instead of a character. If either lookup
				// fails, the code stays 0.
				if (K::getConstant(scname.c_str(), sc) && Keyboard::getConstant(sc, sdl))
					codes[k] = 0x40000000u | (uint32_t) sdl;
			}
		}
	}
};

SDL_Scancode sdlScancodeOfKey(dido::keyboard::Keyboard::Key key)
{
	return SDL_GetScancodeFromKey((SDL_Keycode) Keyboard::keymap()[key]);
}

} // anonymous

const char *Keyboard::getName() const
{
	return "dido.keyboard.sdl";
}

void Keyboard::setKeyRepeat(bool enable)
{
	keyRepeat = enable;
}

bool Keyboard::hasKeyRepeat() const
{
	return keyRepeat;
}

bool Keyboard::isDown(const std::vector<Key> &keys) const
{
	const Uint8 *state = SDL_GetKeyboardState(nullptr);
	for (Key key : keys)
	{
		if ((unsigned) key >= KEY_MAX_ENUM)
			continue;
		// SDL's state array is indexed by scancode, so the key is first located on the current
		// layout. One held key is enough.
		if (state[sdlScancodeOfKey(key)])
			return true;
	}
	return false;
}

bool Keyboard::isScancodeDown(const std::vector<Scancode> &scancodes) const
{
	const Uint8 *state = SDL_GetKeyboardState(nullptr);
	for (Scancode scancode : scancodes)
	{
		SDL_Scancode sdl = SDL_SCANCODE_UNKNOWN;
		if (getConstant(scancode, sdl) && state[sdl])
			return true;
	}
	return false;
}

Keyboard::Key Keyboard::getKeyFromScancode(Scancode scancode) const
{
	SDL_Scancode sdl = SDL_SCANCODE_UNKNOWN;
	getConstant(scancode, sdl);
	// On a German layout scancode "y" (25 here, 28 in SDL) gives keycode 122, which the search
	// below finds as "z", Key 69.
	uint32_t code = (uint32_t) SDL_GetKeyFromScancode(sdl);
	const uint32_t *map = keymap();
	for (int k = 0; k < KEY_MAX_ENUM; k++)
	{
		if (map[k] == code)
			return (Key) k;
	}
	return KEY_UNKNOWN;
}

Keyboard::Scancode Keyboard::getScancodeFromKey(Key key) const
{
	if ((unsigned) key >= KEY_MAX_ENUM)
		return SCANCODE_UNKNOWN;
	Scancode out = SCANCODE_UNKNOWN;
	if (!getConstant(sdlScancodeOfKey(key), out))
		return SCANCODE_UNKNOWN;
	return out;
}

void Keyboard::setTextInput(bool enable)
{
	if (enable)
		SDL_StartTextInput();
	else
		SDL_StopTextInput();
}

void Keyboard::setTextInput(bool enable, double x, double y, double w, double h)
{
	// Without a window module the rectangle reaches SDL as it was given.
	if (auto *win = Module::getInstance<window::Window>(Module::MODULE_WINDOW))
	{
		win->pixelToWindowCoords(&x, &y);
		win->pixelToWindowCoords(&w, &h);
	}

	SDL_Rect rect = {toIntSaturated(x), toIntSaturated(y), toIntSaturated(w), toIntSaturated(h)};
	SDL_SetTextInputRect(&rect);
	setTextInput(enable);
}

bool Keyboard::hasTextInput() const
{
	return SDL_IsTextInputActive() != SDL_FALSE;
}

bool Keyboard::hasScreenKeyboard() const
{
	return SDL_HasScreenKeyboardSupport() != SDL_FALSE;
}

bool Keyboard::getConstant(Scancode in, SDL_Scancode &out)
{
	unsigned i = (unsigned) in;
	if (i >= SDL_SCANCODE_SLOTS || !scancodeTable().toSDL[i].set)
		return false;
	out = (SDL_Scancode) scancodeTable().toSDL[i].value;
	return true;
}

bool Keyboard::getConstant(SDL_Scancode in, Scancode &out)
{
	unsigned i = (unsigned) in;
	if (i >= SDL_SCANCODE_SLOTS || !scancodeTable().fromSDL[i].set)
		return false;
	out = (Scancode) scancodeTable().fromSDL[i].value;
	return true;
}

const uint32_t *Keyboard::keymap()
{
	static const KeyMap map;
	return map.codes;
}

const std::map<int32_t, Keyboard::Key> &Keyboard::keys()
{
	// Built on first use and never destroyed, as events may be pumped on any
	// thread; every Key once, keycode 0 being "unknown".
	static const std::map<int32_t, Key> *map = [] {
		auto *m = new std::map<int32_t, Key>;
		const uint32_t *codes = keymap();
		// emplace keeps the first entry for a code, so a key whose code stayed 0 could not
		// displace "unknown".
		for (int k = 0; k < KEY_MAX_ENUM; k++)
			m->emplace((int32_t) codes[k], (Key) k);
		return m;
	}();
	return *map;
}

} // sdl

Keyboard::Key Keyboard::getKeyFromPlatform(int32_t keycode)
{
	const std::map<int32_t, Key> &keys = sdl::Keyboard::keys();
	auto it = keys.find(keycode);
	return it != keys.end() ? it->second : KEY_UNKNOWN;
}

Keyboard::Scancode Keyboard::getScancodeFromPlatform(int32_t scancode)
{
	Scancode out = SCANCODE_UNKNOWN;
	// Negative numbers stay unknown, and the lookup itself turns down those from 512 up.
	if (scancode >= 0)
		sdl::Keyboard::getConstant((SDL_Scancode) scancode, out);
	return out;
}

namespace sdl
{

} // sdl
} // keyboard
} // dido
