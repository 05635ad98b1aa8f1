#pragma once

#include "modules/keyboard/Keyboard.h"

#include <SDL_keyboard.h>

#include <cstdint>
#include <map>

namespace dido
{
namespace keyboard
{
namespace sdl
{

class Keyboard : public dido::keyboard::Keyboard
{
public:
	const char *getName() const override;

	void setKeyRepeat(bool enable) override;
	bool hasKeyRepeat() const override;
	bool isDown(const std::vector<Key> &keys) const override;
	bool isScancodeDown(const std::vector<Scancode> &scancodes) const override;
	Key getKeyFromScancode(Scancode scancode) const override;
	Scancode getScancodeFromKey(Key key) const override;
	void setTextInput(bool enable) override;
	void setTextInput(bool enable, double x, double y, double w, double h) override;
	bool hasTextInput() const override;
	bool hasScreenKeyboard() const override;

	// Between our scancodes and SDL's; false where there is no pair.
	static bool getConstant(Scancode in, SDL_Scancode &out);
	static bool getConstant(SDL_Scancode in, Scancode &out);

	// The SDL keycode of every Key below KEY_MAX_ENUM.
	static const uint32_t *keymap();
	// From SDL keycode to Key: the exact inverse of keymap().
	static const std::map<int32_t, Key> &keys();

private:
	bool keyRepeat = false;
};

} // sdl
} // keyboard
} // dido
