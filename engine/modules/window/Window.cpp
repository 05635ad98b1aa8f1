/*
 * Ties the window interface to its SDL back end and maps enum values to their text names and back.
 * create() hands the backend table to startFirstBackend and returns the window it gives. Three
 * entry tables each feed one StringMap, and both getConstant directions of an enum read that same
 * map.
 */
#include "Window.h"
#include "sdl/Window.h"
#include "common/backends.h"

namespace dido
{
namespace window
{

Window::ContextCheck Window::contextCheck = nullptr;

Window::~Window()
{
}

namespace
{

// Tried by startFirstBackend; a further back end would be one more row.
const Backend<Window> backends[] = {
	{"sdl", newInstance<sdl::Window, Window>},
};

} // anonymous

Window *Window::create()
{
	return startFirstBackend("window", backends);
}

// Stamps out both lookups and the map for one enum; the entry count comes from sizeof, so rows
// need no separate total.
#define DIDO_WINDOW_ENUM(Enum, MAX, table, entries) \
	bool Window::getConstant(const char *in, Enum &out) { return table.find(in, out); } \
	bool Window::getConstant(Enum in, const char *&out) { return table.find(in, out); } \
	StringMap<Window::Enum, Window::MAX> Window::table(Window::entries, sizeof(Window::entries) / sizeof(Window::entries[0]));

StringMap<Window::Setting, Window::SETTING_MAX_ENUM>::Entry Window::settingEntries[] =
{
	{"fullscreen", SETTING_FULLSCREEN},
	{"fullscreentype", SETTING_FULLSCREEN_TYPE},
	{"vsync", SETTING_VSYNC},
	{"msaa", SETTING_MSAA},
	{"resizable", SETTING_RESIZABLE},
	{"minwidth", SETTING_MIN_WIDTH},
	{"minheight", SETTING_MIN_HEIGHT},
	{"borderless", SETTING_BORDERLESS},
	{"centered", SETTING_CENTERED},
	{"display", SETTING_DISPLAY},
	{"highdpi", SETTING_HIGHDPI},
	{"refreshrate", SETTING_REFRESHRATE},
	{"x", SETTING_X},
	{"y", SETTING_Y},
};

StringMap<Window::FullscreenType, Window::FULLSCREEN_MAX_ENUM>::Entry Window::fullscreenTypeEntries[] =
{
	{"exclusive", FULLSCREEN_EXCLUSIVE},
	{"desktop", FULLSCREEN_DESKTOP},
};

StringMap<Window::MessageBoxType, Window::MESSAGEBOX_MAX_ENUM>::Entry Window::messageBoxTypeEntries[] =
{
	{"error", MESSAGEBOX_ERROR},
	{"warning", MESSAGEBOX_WARNING},
	{"info", MESSAGEBOX_INFO},
};

// These stay below the entry arrays, whose complete type sizeof needs.
DIDO_WINDOW_ENUM(Setting, SETTING_MAX_ENUM, settings, settingEntries)
DIDO_WINDOW_ENUM(FullscreenType, FULLSCREEN_MAX_ENUM, fullscreenTypes, fullscreenTypeEntries)
DIDO_WINDOW_ENUM(MessageBoxType, MESSAGEBOX_MAX_ENUM, messageBoxTypes, messageBoxTypeEntries)

#undef DIDO_WINDOW_ENUM

} // window
} // dido
