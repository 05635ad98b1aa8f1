/*
 * Holds the script names of keys and scancodes, turns them into enum values and back, and starts
 * the back end. Each name table is a plain array whose position is the enum value; the first
 * lookup builds a two-way map from it, which later lookups share. The four getConstant overloads
 * use these maps and need no Keyboard object, so the Lua wrapper can check names and the SDL back
 * end can derive its keycodes from the same names.
 */
#include "Keyboard.h"
#include "sdl/Keyboard.h"
#include "common/backends.h"

namespace dido
{
namespace keyboard
{

namespace
{

// Candidates for startFirstBackend. Each entry pairs a name with a factory that makes the concrete
// class and hands it back as the abstract Keyboard.
const Backend<Keyboard> backends[] = {
	{"sdl", newInstance<sdl::Keyboard, Keyboard>},
};

// Names in value order; some are misspelt on purpose: scripts use them so.
const char *const keyNames[Keyboard::KEY_MAX_ENUM] = {
	"unknown", "return", "escape", "backspace", "tab", "space", "!", "\"", "#", "%", "$", "&",
	"'", "(", ")", "*", "+", ",", "-", ".", "/", "0", "1", "2",
	"3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">",
	"?", "@", "[", "\\", "]", "^", "_", "`", "a", "b", "c", "d",
	"e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p",
	"q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "capslock", "f1",
	"f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12", "printscreen",
	"scrolllock", "pause", "insert", "home", "pageup", "delete", "end", "pagedown", "right", "left", "down", "up",
	"numlock", "kp/", "kp*", "kp-", "kp+", "kpenter", "kp1", "kp2", "kp3", "kp4", "kp5", "kp6",
	"kp7", "kp8", "kp9", "kp0", "kp.", "kp,", "kp=", "application", "power", "f13", "f14", "f15",
	"f16", "f17", "f18", "f19", "f20", "f21", "f22", "f23", "f24", "execute", "help", "menu",
	"select", "stop", "again", "undo", "cut", "copy", "paste", "find", "mute", "volumeup", "volumedown", "alterase",
	"sysreq", "cancel", "clear", "prior", "return2", "separator", "out", "oper", "clearagain", "thsousandsseparator", "decimalseparator", "currencyunit",
	"currencysubunit", "lctrl", "lshift", "lalt", "lgui", "rctrl", "rshift", "ralt", "rgui", "mode", "audionext", "audioprev",
	"audiostop", "audioplay", "audiomute", "mediaselect", "www", "mail", "calculator", "computer", "appsearch", "apphome", "appback", "appforward",
	"appstop", "apprefresh", "appbookmarks", "brightnessdown", "brightnessup", "displayswitch", "kbdillumtoggle", "kbdillumdown", "kbdillumup", "eject", "sleep",
};

// The position is the Scancode value, counted from 0: "a" is 1, "0" is 36 and "app2" is 240. The
// SDL back end turns these positions into SDL numbers by arithmetic, run by run, so an inserted or
// moved name would shift the pairs after it. A name shared with keyNames, such as "f1", also links
// that key to its scancode.
const char *const scancodeNames[Keyboard::SCANCODE_MAX_ENUM] = {
	"unknown", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k",
	"l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w",
	"x", "y", "z", "1", "2", "3", "4", "5", "6", "7", "8", "9",
	"0", "return", "escape", "backspace", "tab", "space", "-", "=", "[", "]", "\\", "nonus#",
	";", "'", "`", ",", ".", "/", "capslock", "f1", "f2", "f3", "f4", "f5",
	"f6", "f7", "f8", "f9", "f10", "f11", "f12", "printscreen", "scrolllock", "pause", "insert", "home",
	"pageup", "delete", "end", "pagedown", "right", "left", "down", "up", "numlock", "kp/", "kp*", "kp-",
	"kp+", "kpenter", "kp1", "kp2", "kp3", "kp4", "kp5", "kp6", "kp7", "kp8", "kp9", "kp0",
	"kp.", "nonusbackslash", "application", "power", "kp=", "f13", "f14", "f15", "f16", "f17", "f18", "f19",
	"f20", "f21", "f22", "f23", "f24", "execute", "help", "menu", "select", "stop", "again", "undo",
	"cut", "copy", "paste", "find", "mute", "volumeup", "volumedown", "kp,", "kp=400", "international1", "international2", "international3",
	"international4", "international5", "international6", "international7", "international8", "international9", "lang1", "lang2", "lang3", "lang4", "lang5", "lang6",
	"lang7", "lang8", "lang9", "alterase", "sysreq", "cancel", "clear", "prior", "return2", "separator", "out", "oper",
	"clearagain", "crsel", "exsel", "kp00", "kp000", "thsousandsseparator", "decimalseparator", "currencyunit", "currencysubunit", "kp(", "kp)", "kp{",
	"kp}", "kptab", "kpbackspace", "kpa", "kpb", "kpc", "kpd", "kpe", "kpf", "kpxor", "kpower", "kp%",
	"kp<", "kp>", "kp&", "kp&&", "kp|", "kp||", "kp:", "kp#", "kp ", "kp@", "kp!", "kpmemstore",
	"kpmemrecall", "kpmemclear", "kpmem+", "kpmem-", "kpmem*", "kpmem/", "kp+-", "kpclear", "kpclearentry", "kpbinary", "kpoctal", "kpdecimal",
	"kphex", "lctrl", "lshift", "lalt", "lgui", "rctrl", "rshift", "ralt", "rgui", "mode", "audionext", "audioprev",
	"audiostop", "audioplay", "audiomute", "mediaselect", "www", "mail", "calculator", "computer", "acsearch", "achome", "acback", "acforward",
	"acstop", "acrefresh", "acbookmarks", "brightnessdown", "brightnessup", "displayswitch", "kbdillumtoggle", "kbdillumdown", "kbdillumup", "eject", "sleep", "app1",
	"app2",
};

// N is deduced from the declared size of the array, so the map is sized to match the enum. A table
// with fewer names than its enum would still compile and leave null pointers at its end, which the
// loop would pass to add.
template <typename T, unsigned N>
StringMap<T, N> namesInOrder(const char *const (&names)[N])
{
	StringMap<T, N> map;
	for (unsigned i = 0; i < N; i++)
		map.add(names[i], (T) i);
	return map;
}

// Built on first use, so other modules' static initialisers may ask too.
const StringMap<Keyboard::Key, Keyboard::KEY_MAX_ENUM> &keys()
{
	// C++ runs this initialiser once, even when two threads arrive together; later calls only
	// return the reference.
	static const auto map = namesInOrder<Keyboard::Key>(keyNames);
	return map;
}

const StringMap<Keyboard::Scancode, Keyboard::SCANCODE_MAX_ENUM> &scancodes()
{
	static const auto map = namesInOrder<Keyboard::Scancode>(scancodeNames);
	return map;
}

} // anonymous

Keyboard *Keyboard::create()
{
	return startFirstBackend("keyboard", backends);
}

bool Keyboard::getConstant(const char *in, Key &out)
{
	return keys().find(in, out);
}

bool Keyboard::getConstant(Key in, const char *&out)
{
	return keys().find(in, out);
}

bool Keyboard::getConstant(const char *in, Scancode &out)
{
	return scancodes().find(in, out);
}

bool Keyboard::getConstant(Scancode in, const char *&out)
{
	return scancodes().find(in, out);
}

} // keyboard
} // dido
