/*
 * Checks the names of keys and scancodes against two tables whose row number is the expected enum
 * value, with SDL's constant beside each name. The tests walk each enum from 0 and follow a value
 * to its name, back again, and across to SDL's code. Later tests probe near-miss names and
 * out-of-range values, then the map from SDL keycodes back to keys. Everything is called through
 * static functions, so no keyboard object or event is created. A new enum value needs a row at the
 * same position, or the rows after it are compared with the wrong value.
 */
#include "modules/keyboard/Keyboard.h"
#include "modules/keyboard/sdl/Keyboard.h"
#include "modules/event/sdl/Event.h"

#include <gtest/gtest.h>
#include <SDL.h>

#include <set>
#include <string>

using namespace dido;
using K = keyboard::Keyboard;
using SK = keyboard::sdl::Keyboard;

namespace
{

// One expected pairing, with T either SDL_Keycode or SDL_Scancode. The enum value is not stored:
// it is the row's index in its table, so "space" in the sixth row of keyOracle stands for key 5.
template <typename T>
struct NameCode
{
	const char *name;
	// SDL's own constant, not one of ours. A keycode with a character is that character, such as
	// 97 for "a"; one without is the scancode with bit 30 set, so SDLK_F1 is 58 | (1 << 30).
	T code;
};

// Every key in value order with SDL's own keycode.
const NameCode<SDL_Keycode> keyOracle[] = {
	{"unknown", SDLK_UNKNOWN},
	{"return", SDLK_RETURN},
	{"escape", SDLK_ESCAPE},
	{"backspace", SDLK_BACKSPACE},
	{"tab", SDLK_TAB},
	{"space", SDLK_SPACE},
	{"!", SDLK_EXCLAIM},
	{"\"", SDLK_QUOTEDBL},
	{"#", SDLK_HASH},
	{"%", SDLK_PERCENT},
	{"$", SDLK_DOLLAR},
	{"&", SDLK_AMPERSAND},
	{"'", SDLK_QUOTE},
	{"(", SDLK_LEFTPAREN},
	{")", SDLK_RIGHTPAREN},
	{"*", SDLK_ASTERISK},
	{"+", SDLK_PLUS},
	{",", SDLK_COMMA},
	{"-", SDLK_MINUS},
	{".", SDLK_PERIOD},
	{"/", SDLK_SLASH},
	{"0", SDLK_0},
	{"1", SDLK_1},
	{"2", SDLK_2},
	{"3", SDLK_3},
	{"4", SDLK_4},
	{"5", SDLK_5},
	{"6", SDLK_6},
	{"7", SDLK_7},
	{"8", SDLK_8},
	{"9", SDLK_9},
	{":", SDLK_COLON},
	{";", SDLK_SEMICOLON},
	{"<", SDLK_LESS},
	{"=", SDLK_EQUALS},
	{">", SDLK_GREATER},
	{"?", SDLK_QUESTION},
	{"@", SDLK_AT},
	{"[", SDLK_LEFTBRACKET},
	{"\\", SDLK_BACKSLASH},
	{"]", SDLK_RIGHTBRACKET},
	{"^", SDLK_CARET},
	{"_", SDLK_UNDERSCORE},
	{"`", SDLK_BACKQUOTE},
	{"a", SDLK_a},
	{"b", SDLK_b},
	{"c", SDLK_c},
	{"d", SDLK_d},
	{"e", SDLK_e},
	{"f", SDLK_f},
	{"g", SDLK_g},
	{"h", SDLK_h},
	{"i", SDLK_i},
	{"j", SDLK_j},
	{"k", SDLK_k},
	{"l", SDLK_l},
	{"m", SDLK_m},
	{"n", SDLK_n},
	{"o", SDLK_o},
	{"p", SDLK_p},
	{"q", SDLK_q},
	{"r", SDLK_r},
	{"s", SDLK_s},
	{"t", SDLK_t},
	{"u", SDLK_u},
	{"v", SDLK_v},
	{"w", SDLK_w},
	{"x", SDLK_x},
	{"y", SDLK_y},
	{"z", SDLK_z},
	{"capslock", SDLK_CAPSLOCK},
	{"f1", SDLK_F1},
	{"f2", SDLK_F2},
	{"f3", SDLK_F3},
	{"f4", SDLK_F4},
	{"f5", SDLK_F5},
	{"f6", SDLK_F6},
	{"f7", SDLK_F7},
	{"f8", SDLK_F8},
	{"f9", SDLK_F9},
	{"f10", SDLK_F10},
	{"f11", SDLK_F11},
	{"f12", SDLK_F12},
	{"printscreen", SDLK_PRINTSCREEN},
	{"scrolllock", SDLK_SCROLLLOCK},
	{"pause", SDLK_PAUSE},
	{"insert", SDLK_INSERT},
	{"home", SDLK_HOME},
	{"pageup", SDLK_PAGEUP},
	{"delete", SDLK_DELETE},
	{"end", SDLK_END},
	{"pagedown", SDLK_PAGEDOWN},
	{"right", SDLK_RIGHT},
	{"left", SDLK_LEFT},
	{"down", SDLK_DOWN},
	{"up", SDLK_UP},
	{"numlock", SDLK_NUMLOCKCLEAR},
	{"kp/", SDLK_KP_DIVIDE},
	{"kp*", SDLK_KP_MULTIPLY},
	{"kp-", SDLK_KP_MINUS},
	{"kp+", SDLK_KP_PLUS},
	{"kpenter", SDLK_KP_ENTER},
	{"kp1", SDLK_KP_1},
	{"kp2", SDLK_KP_2},
	{"kp3", SDLK_KP_3},
	{"kp4", SDLK_KP_4},
	{"kp5", SDLK_KP_5},
	{"kp6", SDLK_KP_6},
	{"kp7", SDLK_KP_7},
	{"kp8", SDLK_KP_8},
	{"kp9", SDLK_KP_9},
	{"kp0", SDLK_KP_0},
	{"kp.", SDLK_KP_PERIOD},
	{"kp,", SDLK_KP_COMMA},
	{"kp=", SDLK_KP_EQUALS},
	{"application", SDLK_APPLICATION},
	{"power", SDLK_POWER},
	{"f13", SDLK_F13},
	{"f14", SDLK_F14},
	{"f15", SDLK_F15},
	{"f16", SDLK_F16},
	{"f17", SDLK_F17},
	{"f18", SDLK_F18},
	{"f19", SDLK_F19},
	{"f20", SDLK_F20},
	{"f21", SDLK_F21},
	{"f22", SDLK_F22},
	{"f23", SDLK_F23},
	{"f24", SDLK_F24},
	{"execute", SDLK_EXECUTE},
	{"help", SDLK_HELP},
	{"menu", SDLK_MENU},
	{"select", SDLK_SELECT},
	{"stop", SDLK_STOP},
	{"again", SDLK_AGAIN},
	{"undo", SDLK_UNDO},
	{"cut", SDLK_CUT},
	{"copy", SDLK_COPY},
	{"paste", SDLK_PASTE},
	{"find", SDLK_FIND},
	{"mute", SDLK_MUTE},
	{"volumeup", SDLK_VOLUMEUP},
	{"volumedown", SDLK_VOLUMEDOWN},
	{"alterase", SDLK_ALTERASE},
	{"sysreq", SDLK_SYSREQ},
	{"cancel", SDLK_CANCEL},
	{"clear", SDLK_CLEAR},
	{"prior", SDLK_PRIOR},
	{"return2", SDLK_RETURN2},
	{"separator", SDLK_SEPARATOR},
	{"out", SDLK_OUT},
	{"oper", SDLK_OPER},
	{"clearagain", SDLK_CLEARAGAIN},
	{"thsousandsseparator", SDLK_THOUSANDSSEPARATOR},
	{"decimalseparator", SDLK_DECIMALSEPARATOR},
	{"currencyunit", SDLK_CURRENCYUNIT},
	{"currencysubunit", SDLK_CURRENCYSUBUNIT},
	{"lctrl", SDLK_LCTRL},
	{"lshift", SDLK_LSHIFT},
	{"lalt", SDLK_LALT},
	{"lgui", SDLK_LGUI},
	{"rctrl", SDLK_RCTRL},
	{"rshift", SDLK_RSHIFT},
	{"ralt", SDLK_RALT},
	{"rgui", SDLK_RGUI},
	{"mode", SDLK_MODE},
	{"audionext", SDLK_AUDIONEXT},
	{"audioprev", SDLK_AUDIOPREV},
	{"audiostop", SDLK_AUDIOSTOP},
	{"audioplay", SDLK_AUDIOPLAY},
	{"audiomute", SDLK_AUDIOMUTE},
	{"mediaselect", SDLK_MEDIASELECT},
	{"www", SDLK_WWW},
	{"mail", SDLK_MAIL},
	{"calculator", SDLK_CALCULATOR},
	{"computer", SDLK_COMPUTER},
	{"appsearch", SDLK_AC_SEARCH},
	{"apphome", SDLK_AC_HOME},
	{"appback", SDLK_AC_BACK},
	{"appforward", SDLK_AC_FORWARD},
	{"appstop", SDLK_AC_STOP},
	{"apprefresh", SDLK_AC_REFRESH},
	{"appbookmarks", SDLK_AC_BOOKMARKS},
	{"brightnessdown", SDLK_BRIGHTNESSDOWN},
	{"brightnessup", SDLK_BRIGHTNESSUP},
	{"displayswitch", SDLK_DISPLAYSWITCH},
	{"kbdillumtoggle", SDLK_KBDILLUMTOGGLE},
	{"kbdillumdown", SDLK_KBDILLUMDOWN},
	{"kbdillumup", SDLK_KBDILLUMUP},
	{"eject", SDLK_EJECT},
	{"sleep", SDLK_SLEEP},
};

// Every scancode in value order with SDL's own scancode.
const NameCode<SDL_Scancode> scancodeOracle[] = {
	{"unknown", SDL_SCANCODE_UNKNOWN},
	{"a", SDL_SCANCODE_A},
	{"b", SDL_SCANCODE_B},
	{"c", SDL_SCANCODE_C},
	{"d", SDL_SCANCODE_D},
	{"e", SDL_SCANCODE_E},
	{"f", SDL_SCANCODE_F},
	{"g", SDL_SCANCODE_G},
	{"h", SDL_SCANCODE_H},
	{"i", SDL_SCANCODE_I},
	{"j", SDL_SCANCODE_J},
	{"k", SDL_SCANCODE_K},
	{"l", SDL_SCANCODE_L},
	{"m", SDL_SCANCODE_M},
	{"n", SDL_SCANCODE_N},
	{"o", SDL_SCANCODE_O},
	{"p", SDL_SCANCODE_P},
	{"q", SDL_SCANCODE_Q},
	{"r", SDL_SCANCODE_R},
	{"s", SDL_SCANCODE_S},
	{"t", SDL_SCANCODE_T},
	{"u", SDL_SCANCODE_U},
	{"v", SDL_SCANCODE_V},
	{"w", SDL_SCANCODE_W},
	{"x", SDL_SCANCODE_X},
	{"y", SDL_SCANCODE_Y},
	{"z", SDL_SCANCODE_Z},
	{"1", SDL_SCANCODE_1},
	{"2", SDL_SCANCODE_2},
	{"3", SDL_SCANCODE_3},
	{"4", SDL_SCANCODE_4},
	{"5", SDL_SCANCODE_5},
	{"6", SDL_SCANCODE_6},
	{"7", SDL_SCANCODE_7},
	{"8", SDL_SCANCODE_8},
	{"9", SDL_SCANCODE_9},
	{"0", SDL_SCANCODE_0},
	{"return", SDL_SCANCODE_RETURN},
	{"escape", SDL_SCANCODE_ESCAPE},
	{"backspace", SDL_SCANCODE_BACKSPACE},
	{"tab", SDL_SCANCODE_TAB},
	{"space", SDL_SCANCODE_SPACE},
	{"-", SDL_SCANCODE_MINUS},
	{"=", SDL_SCANCODE_EQUALS},
	{"[", SDL_SCANCODE_LEFTBRACKET},
	{"]", SDL_SCANCODE_RIGHTBRACKET},
	{"\\", SDL_SCANCODE_BACKSLASH},
	{"nonus#", SDL_SCANCODE_NONUSHASH},
	{";", SDL_SCANCODE_SEMICOLON},
	{"'", SDL_SCANCODE_APOSTROPHE},
	{"`", SDL_SCANCODE_GRAVE},
	{",", SDL_SCANCODE_COMMA},
	{".", SDL_SCANCODE_PERIOD},
	{"/", SDL_SCANCODE_SLASH},
	{"capslock", SDL_SCANCODE_CAPSLOCK},
	{"f1", SDL_SCANCODE_F1},
	{"f2", SDL_SCANCODE_F2},
	{"f3", SDL_SCANCODE_F3},
	{"f4", SDL_SCANCODE_F4},
	{"f5", SDL_SCANCODE_F5},
	{"f6", SDL_SCANCODE_F6},
	{"f7", SDL_SCANCODE_F7},
	{"f8", SDL_SCANCODE_F8},
	{"f9", SDL_SCANCODE_F9},
	{"f10", SDL_SCANCODE_F10},
	{"f11", SDL_SCANCODE_F11},
	{"f12", SDL_SCANCODE_F12},
	{"printscreen", SDL_SCANCODE_PRINTSCREEN},
	{"scrolllock", SDL_SCANCODE_SCROLLLOCK},
	{"pause", SDL_SCANCODE_PAUSE},
	{"insert", SDL_SCANCODE_INSERT},
	{"home", SDL_SCANCODE_HOME},
	{"pageup", SDL_SCANCODE_PAGEUP},
	{"delete", SDL_SCANCODE_DELETE},
	{"end", SDL_SCANCODE_END},
	{"pagedown", SDL_SCANCODE_PAGEDOWN},
	{"right", SDL_SCANCODE_RIGHT},
	{"left", SDL_SCANCODE_LEFT},
	{"down", SDL_SCANCODE_DOWN},
	{"up", SDL_SCANCODE_UP},
	{"numlock", SDL_SCANCODE_NUMLOCKCLEAR},
	{"kp/", SDL_SCANCODE_KP_DIVIDE},
	{"kp*", SDL_SCANCODE_KP_MULTIPLY},
	{"kp-", SDL_SCANCODE_KP_MINUS},
	{"kp+", SDL_SCANCODE_KP_PLUS},
	{"kpenter", SDL_SCANCODE_KP_ENTER},
	{"kp1", SDL_SCANCODE_KP_1},
	{"kp2", SDL_SCANCODE_KP_2},
	{"kp3", SDL_SCANCODE_KP_3},
	{"kp4", SDL_SCANCODE_KP_4},
	{"kp5", SDL_SCANCODE_KP_5},
	{"kp6", SDL_SCANCODE_KP_6},
	{"kp7", SDL_SCANCODE_KP_7},
	{"kp8", SDL_SCANCODE_KP_8},
	{"kp9", SDL_SCANCODE_KP_9},
	{"kp0", SDL_SCANCODE_KP_0},
	{"kp.", SDL_SCANCODE_KP_PERIOD},
	{"nonusbackslash", SDL_SCANCODE_NONUSBACKSLASH},
	{"application", SDL_SCANCODE_APPLICATION},
	{"power", SDL_SCANCODE_POWER},
	{"kp=", SDL_SCANCODE_KP_EQUALS},
	{"f13", SDL_SCANCODE_F13},
	{"f14", SDL_SCANCODE_F14},
	{"f15", SDL_SCANCODE_F15},
	{"f16", SDL_SCANCODE_F16},
	{"f17", SDL_SCANCODE_F17},
	{"f18", SDL_SCANCODE_F18},
	{"f19", SDL_SCANCODE_F19},
	{"f20", SDL_SCANCODE_F20},
	{"f21", SDL_SCANCODE_F21},
	{"f22", SDL_SCANCODE_F22},
	{"f23", SDL_SCANCODE_F23},
	{"f24", SDL_SCANCODE_F24},
	{"execute", SDL_SCANCODE_EXECUTE},
	{"help", SDL_SCANCODE_HELP},
	{"menu", SDL_SCANCODE_MENU},
	{"select", SDL_SCANCODE_SELECT},
	{"stop", SDL_SCANCODE_STOP},
	{"again", SDL_SCANCODE_AGAIN},
	{"undo", SDL_SCANCODE_UNDO},
	{"cut", SDL_SCANCODE_CUT},
	{"copy", SDL_SCANCODE_COPY},
	{"paste", SDL_SCANCODE_PASTE},
	{"find", SDL_SCANCODE_FIND},
	{"mute", SDL_SCANCODE_MUTE},
	{"volumeup", SDL_SCANCODE_VOLUMEUP},
	{"volumedown", SDL_SCANCODE_VOLUMEDOWN},
	{"kp,", SDL_SCANCODE_KP_COMMA},
	{"kp=400", SDL_SCANCODE_KP_EQUALSAS400},
	{"international1", SDL_SCANCODE_INTERNATIONAL1},
	{"international2", SDL_SCANCODE_INTERNATIONAL2},
	{"international3", SDL_SCANCODE_INTERNATIONAL3},
	{"international4", SDL_SCANCODE_INTERNATIONAL4},
	{"international5", SDL_SCANCODE_INTERNATIONAL5},
	{"international6", SDL_SCANCODE_INTERNATIONAL6},
	{"international7", SDL_SCANCODE_INTERNATIONAL7},
	{"international8", SDL_SCANCODE_INTERNATIONAL8},
	{"international9", SDL_SCANCODE_INTERNATIONAL9},
	{"lang1", SDL_SCANCODE_LANG1},
	{"lang2", SDL_SCANCODE_LANG2},
	{"lang3", SDL_SCANCODE_LANG3},
	{"lang4", SDL_SCANCODE_LANG4},
	{"lang5", SDL_SCANCODE_LANG5},
	{"lang6", SDL_SCANCODE_LANG6},
	{"lang7", SDL_SCANCODE_LANG7},
	{"lang8", SDL_SCANCODE_LANG8},
	{"lang9", SDL_SCANCODE_LANG9},
	{"alterase", SDL_SCANCODE_ALTERASE},
	{"sysreq", SDL_SCANCODE_SYSREQ},
	{"cancel", SDL_SCANCODE_CANCEL},
	{"clear", SDL_SCANCODE_CLEAR},
	{"prior", SDL_SCANCODE_PRIOR},
	{"return2", SDL_SCANCODE_RETURN2},
	{"separator", SDL_SCANCODE_SEPARATOR},
	{"out", SDL_SCANCODE_OUT},
	{"oper", SDL_SCANCODE_OPER},
	{"clearagain", SDL_SCANCODE_CLEARAGAIN},
	{"crsel", SDL_SCANCODE_CRSEL},
	{"exsel", SDL_SCANCODE_EXSEL},
	{"kp00", SDL_SCANCODE_KP_00},
	{"kp000", SDL_SCANCODE_KP_000},
	{"thsousandsseparator", SDL_SCANCODE_THOUSANDSSEPARATOR},
	{"decimalseparator", SDL_SCANCODE_DECIMALSEPARATOR},
	{"currencyunit", SDL_SCANCODE_CURRENCYUNIT},
	{"currencysubunit", SDL_SCANCODE_CURRENCYSUBUNIT},
	{"kp(", SDL_SCANCODE_KP_LEFTPAREN},
	{"kp)", SDL_SCANCODE_KP_RIGHTPAREN},
	{"kp{", SDL_SCANCODE_KP_LEFTBRACE},
	{"kp}", SDL_SCANCODE_KP_RIGHTBRACE},
	{"kptab", SDL_SCANCODE_KP_TAB},
	{"kpbackspace", SDL_SCANCODE_KP_BACKSPACE},
	{"kpa", SDL_SCANCODE_KP_A},
	{"kpb", SDL_SCANCODE_KP_B},
	{"kpc", SDL_SCANCODE_KP_C},
	{"kpd", SDL_SCANCODE_KP_D},
	{"kpe", SDL_SCANCODE_KP_E},
	{"kpf", SDL_SCANCODE_KP_F},
	{"kpxor", SDL_SCANCODE_KP_XOR},
	{"kpower", SDL_SCANCODE_KP_POWER},
	{"kp%", SDL_SCANCODE_KP_PERCENT},
	{"kp<", SDL_SCANCODE_KP_LESS},
	{"kp>", SDL_SCANCODE_KP_GREATER},
	{"kp&", SDL_SCANCODE_KP_AMPERSAND},
	{"kp&&", SDL_SCANCODE_KP_DBLAMPERSAND},
	{"kp|", SDL_SCANCODE_KP_VERTICALBAR},
	{"kp||", SDL_SCANCODE_KP_DBLVERTICALBAR},
	{"kp:", SDL_SCANCODE_KP_COLON},
	{"kp#", SDL_SCANCODE_KP_HASH},
	{"kp ", SDL_SCANCODE_KP_SPACE},
	{"kp@", SDL_SCANCODE_KP_AT},
	{"kp!", SDL_SCANCODE_KP_EXCLAM},
	{"kpmemstore", SDL_SCANCODE_KP_MEMSTORE},
	{"kpmemrecall", SDL_SCANCODE_KP_MEMRECALL},
	{"kpmemclear", SDL_SCANCODE_KP_MEMCLEAR},
	{"kpmem+", SDL_SCANCODE_KP_MEMADD},
	{"kpmem-", SDL_SCANCODE_KP_MEMSUBTRACT},
	{"kpmem*", SDL_SCANCODE_KP_MEMMULTIPLY},
	{"kpmem/", SDL_SCANCODE_KP_MEMDIVIDE},
	{"kp+-", SDL_SCANCODE_KP_PLUSMINUS},
	{"kpclear", SDL_SCANCODE_KP_CLEAR},
	{"kpclearentry", SDL_SCANCODE_KP_CLEARENTRY},
	{"kpbinary", SDL_SCANCODE_KP_BINARY},
	{"kpoctal", SDL_SCANCODE_KP_OCTAL},
	{"kpdecimal", SDL_SCANCODE_KP_DECIMAL},
	{"kphex", SDL_SCANCODE_KP_HEXADECIMAL},
	{"lctrl", SDL_SCANCODE_LCTRL},
	{"lshift", SDL_SCANCODE_LSHIFT},
	{"lalt", SDL_SCANCODE_LALT},
	{"lgui", SDL_SCANCODE_LGUI},
	{"rctrl", SDL_SCANCODE_RCTRL},
	{"rshift", SDL_SCANCODE_RSHIFT},
	{"ralt", SDL_SCANCODE_RALT},
	{"rgui", SDL_SCANCODE_RGUI},
	{"mode", SDL_SCANCODE_MODE},
	{"audionext", SDL_SCANCODE_AUDIONEXT},
	{"audioprev", SDL_SCANCODE_AUDIOPREV},
	{"audiostop", SDL_SCANCODE_AUDIOSTOP},
	{"audioplay", SDL_SCANCODE_AUDIOPLAY},
	{"audiomute", SDL_SCANCODE_AUDIOMUTE},
	{"mediaselect", SDL_SCANCODE_MEDIASELECT},
	{"www", SDL_SCANCODE_WWW},
	{"mail", SDL_SCANCODE_MAIL},
	{"calculator", SDL_SCANCODE_CALCULATOR},
	{"computer", SDL_SCANCODE_COMPUTER},
	{"acsearch", SDL_SCANCODE_AC_SEARCH},
	{"achome", SDL_SCANCODE_AC_HOME},
	{"acback", SDL_SCANCODE_AC_BACK},
	{"acforward", SDL_SCANCODE_AC_FORWARD},
	{"acstop", SDL_SCANCODE_AC_STOP},
	{"acrefresh", SDL_SCANCODE_AC_REFRESH},
	{"acbookmarks", SDL_SCANCODE_AC_BOOKMARKS},
	{"brightnessdown", SDL_SCANCODE_BRIGHTNESSDOWN},
	{"brightnessup", SDL_SCANCODE_BRIGHTNESSUP},
	{"displayswitch", SDL_SCANCODE_DISPLAYSWITCH},
	{"kbdillumtoggle", SDL_SCANCODE_KBDILLUMTOGGLE},
	{"kbdillumdown", SDL_SCANCODE_KBDILLUMDOWN},
	{"kbdillumup", SDL_SCANCODE_KBDILLUMUP},
	{"eject", SDL_SCANCODE_EJECT},
	{"sleep", SDL_SCANCODE_SLEEP},
	{"app1", SDL_SCANCODE_APP1},
	{"app2", SDL_SCANCODE_APP2},
};

} // anonymous

// Follows each key along three paths, value to name, name to value and value to SDL keycode,
// checking each against the table rather than against another path's result. Two matching mistakes
// thus cannot hide each other.
TEST(KeyNames, EveryKeyHasItsNameValueAndSDLKeycode)
{
	// The table must have exactly one row per key before the loop may index it; a missing row
	// would make keyOracle[k] read past its end. KEY_MAX_ENUM works as the count because the
	// values start at 0.
	ASSERT_EQ(sizeof(keyOracle) / sizeof(keyOracle[0]), (size_t) K::KEY_MAX_ENUM);
	// Holds std::string rather than pointers, so two keys with equal text collide even when their
	// literals lie at different addresses.
	std::set<std::string> names;
	for (int k = 0; k < K::KEY_MAX_ENUM; k++)
	{
		const char *name = nullptr;
		// The check is fatal because name may still be null after a failed lookup, and the set
		// below builds a std::string from it.
		ASSERT_TRUE(K::getConstant((K::Key) k, name)) << k;
		// Row order is the enum's own, not character order: "%" (37) is row 9 and "$" (36) is row
		// 10.
		EXPECT_STREQ(name, keyOracle[k].name) << k;
		// insert gives false in second when the name was already present. A repeated name could
		// lead back to only one of its keys.
		EXPECT_TRUE(names.insert(name).second) << "named twice: " << name;

		// KEY_MAX_ENUM is no key, so a lookup that returns true without writing its result is
		// caught by the comparison.
		K::Key back = K::KEY_MAX_ENUM;
		ASSERT_TRUE(K::getConstant(keyOracle[k].name, back)) << keyOracle[k].name;
		EXPECT_EQ((int) back, k) << keyOracle[k].name;

		// keymap is indexed by key value, so keymap()[5] must hold 32, the space character. The
		// cast gives both sides the same unsigned type, as SDL_Keycode is signed.
		EXPECT_EQ(SK::keymap()[k], (uint32_t) keyOracle[k].code) << keyOracle[k].name;
	}
}

// Adds to the checks made for keys a round trip through SDL, from our value to SDL's and back. The
// two numberings differ: "a" is 1 here and 4 in SDL.
TEST(KeyNames, EveryScancodeHasItsNameValueAndSDLScancodeBothWays)
{
	ASSERT_EQ(sizeof(scancodeOracle) / sizeof(scancodeOracle[0]), (size_t) K::SCANCODE_MAX_ENUM);
	std::set<std::string> names;
	// Collects the SDL codes reached from ours; the sweep at the end takes it as the complete list
	// of codes the reverse lookup may accept.
	std::set<int> paired;
	for (int s = 0; s < K::SCANCODE_MAX_ENUM; s++)
	{
		const char *name = nullptr;
		ASSERT_TRUE(K::getConstant((K::Scancode) s, name)) << s;
		EXPECT_STREQ(name, scancodeOracle[s].name) << s;
		EXPECT_TRUE(names.insert(name).second) << "named twice: " << name;

		K::Scancode back = K::SCANCODE_MAX_ENUM;
		ASSERT_TRUE(K::getConstant(scancodeOracle[s].name, back));
		EXPECT_EQ((int) back, s);

		// SDL_NUM_SCANCODES, 512, marks the end of SDL's range and is no real scancode, so an
		// unwritten result cannot match a row.
		SDL_Scancode sdl = SDL_NUM_SCANCODES;
		ASSERT_TRUE(SK::getConstant((K::Scancode) s, sdl)) << name;
		EXPECT_EQ(sdl, scancodeOracle[s].code) << name;
		K::Scancode ours = K::SCANCODE_MAX_ENUM;
		// The code just obtained is fed back. If two of our scancodes shared one SDL code, the
		// reverse lookup could return only one of them and the other would fail here.
		ASSERT_TRUE(SK::getConstant(sdl, ours));
		EXPECT_EQ((int) ours, s);
		paired.insert((int) sdl);
	}

	// SDL scancodes with none of ours are refused, never a neighbour.
	for (int sdl = 0; sdl < 600; sdl++)
	{
		// Success must match membership exactly. SDL's codes 1 to 3 have no row and must be
		// refused, while 0 is accepted as "unknown". Going up to 599 covers 88 values from
		// SDL_NUM_SCANCODES, 512, upwards, so the lookup must also check its range.
		K::Scancode ours = K::SCANCODE_UNKNOWN;
		EXPECT_EQ(SK::getConstant((SDL_Scancode) sdl, ours), paired.count(sdl) == 1) << sdl;
	}
}

// Names must match whole and by case, and enum values outside the range must be refused rather
// than used to read a table.
TEST(KeyNames, LookupsAreExactAndBounded)
{
	struct Case
	{
		const char *name;
		// Independent of isScancode: "appsearch" is a key name only, while "acsearch" and "kp "
		// are scancode names only.
		bool isKey;
		bool isScancode;
	};
	// "thsousandsseparator" is the spelling both tables carry, so it is accepted and the usual
	// spelling is refused. "kp" begins many names but is none itself, and an empty string matches
	// nothing.
	const Case cases[] = {
		{"thsousandsseparator", true, true},
		{"thousandsseparator", false, false},
		{"A", false, false},
		{"Return", false, false},
		{"kp ", false, true},
		{"kp", false, false},
		{"kp=400", false, true},
		{"appsearch", true, false},
		{"acsearch", false, true},
		{"", false, false},
	};
	for (const Case &c : cases)
	{
		// Left unset because only the return value is checked; their types choose between the key
		// and scancode overloads of getConstant.
		K::Key key;
		K::Scancode scancode;
		// The quotes in the failure text make the trailing space of "kp " and the empty name
		// visible.
		EXPECT_EQ(K::getConstant(c.name, key), c.isKey) << "\"" << c.name << "\"";
		EXPECT_EQ(K::getConstant(c.name, scancode), c.isScancode) << "\"" << c.name << "\"";
	}

	const char *name = nullptr;
	// The end marker is one past the last value and tests the edge; 100000 tests a value far
	// outside, which a comparison with the marker alone would let through.
	EXPECT_FALSE(K::getConstant(K::KEY_MAX_ENUM, name));
	EXPECT_FALSE(K::getConstant(K::SCANCODE_MAX_ENUM, name));
	EXPECT_FALSE(K::getConstant((K::Scancode) 100000, name));
	SDL_Scancode sdl;
	EXPECT_FALSE(SK::getConstant((K::Scancode) 100000, sdl));
}

// Equal size plus a hit for each key is what proves the exact inverse: every key has a keycode of
// its own, and the map holds no further codes.
TEST(KeyNames, TranslationMapIsTheExactInverseOfTheKeymap)
{
	const auto &keys = SK::keys();
	// Two keys with one keycode would collapse into a single map entry and make the size too
	// small; an additional entry would make it too large.
	ASSERT_EQ(keys.size(), (size_t) K::KEY_MAX_ENUM);
	for (int k = 0; k < K::KEY_MAX_ENUM; k++)
	{
		// The search uses SDL's keycode from the table and not the one in keymap(), so a mistake
		// shared by both directions still shows.
		auto it = keys.find((int32_t) keyOracle[k].code);
		// find gives end() for a missing code, and dereferencing that is undefined, so the test
		// must stop before the next line.
		ASSERT_NE(it, keys.end()) << keyOracle[k].name;
		EXPECT_EQ((int) it->second, k) << keyOracle[k].name;
	}
	// SDLK_UNKNOWN is 0, so code 0 must have an entry of its own. at throws if the code is absent,
	// which would also fail the test.
	EXPECT_EQ(keys.at(0), K::KEY_UNKNOWN);
}

