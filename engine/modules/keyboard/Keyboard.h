#pragma once

// The keyboard module: held keys and scancodes, layout translation, key
// repeat, text input. Owns the key and scancode names. Back end: sdl/.
// Depends on common, and on window when loaded (text input rectangle).

#include "common/Module.h"
#include "common/StringMap.h"

#include <cstdint>
#include <vector>

namespace dido
{
namespace keyboard
{

class Keyboard : public Module
{
public:
	// What a key means under the current layout; KEY_MAX_ENUM is no key.
	enum Key
	{
		KEY_UNKNOWN,
		KEY_MAX_ENUM = 191
	};

	// The physical place of a key, whatever the layout.
	enum Scancode
	{
		SCANCODE_UNKNOWN,
		SCANCODE_MAX_ENUM = 241
	};

	static Keyboard *create();

	virtual ~Keyboard() {}

	ModuleType getModuleType() const override { return MODULE_KEYBOARD; }

	virtual void setKeyRepeat(bool enable) = 0;
	virtual bool hasKeyRepeat() const = 0;
	virtual bool isDown(const std::vector<Key> &keys) const = 0;
	virtual bool isScancodeDown(const std::vector<Scancode> &scancodes) const = 0;
	virtual Key getKeyFromScancode(Scancode scancode) const = 0;
	virtual Scancode getScancodeFromKey(Key key) const = 0;
	virtual void setTextInput(bool enable) = 0;
	// The rectangle in pixels.
	virtual void setTextInput(bool enable, double x, double y, double w, double h) = 0;
	virtual bool hasTextInput() const = 0;
	virtual bool hasScreenKeyboard() const = 0;

	static bool getConstant(const char *in, Key &out);
	static bool getConstant(Key in, const char *&out);
	static bool getConstant(const char *in, Scancode &out);
	static bool getConstant(Scancode in, const char *&out);

	// For the event translation: the platform's key and scancode numbers as
	// ours (KEY_UNKNOWN, SCANCODE_UNKNOWN where there is none). Defined by the
	// back end; they need no live module.
	static Key getKeyFromPlatform(int32_t keycode);
	static Scancode getScancodeFromPlatform(int32_t scancode);
};

} // keyboard
} // dido
