/*
 * Exposes the window module to Lua as a table of C functions. Each call checks its stack
 * arguments, fetches the live module through instance, calls it and pushes the results, returning
 * how many there are. Displays and message box buttons count from 1 in scripts and from 0 in the
 * module, so numbers are shifted on the way in and again on the way out. Settings travel as a Lua
 * table whose key names come from the module's own constants, for both reading and writing. The
 * loader at the end creates the module and registers the table.
 */
#include "wrap_Window.h"
#include "modules/image/wrap_ImageData.h"

#include <climits>

namespace dido
{
namespace window
{

namespace
{

// The live module; a Lua state that has these functions holds it.
Window *instance(lua_State *L)
{
	return luax_liveinstance<Window>(L, Module::MODULE_WINDOW, "window");
}

int checkint(lua_State *L, int idx)
{
	return luax_checkint(L, idx);
}

// A 1-based number from a script as a 0-based index; the lowest int, which
// has no int below it, stays as it is (an index nothing has either way).
int toIndex(int n)
{
	// Script display 1 becomes index 0, and 0 becomes -1, which is left for the module to deal
	// with. The guard matters because INT_MIN - 1 would be signed overflow, which is undefined.
	return n > INT_MIN ? n - 1 : n;
}

int checkindex(lua_State *L, int idx)
{
	return toIndex(checkint(L, idx));
}

const char *settingName(Window::Setting setting)
{
	const char *name = nullptr;
	Window::getConstant(setting, name);
	return name;
}

// Fills settings from the table at idx, raising a Lua error for an unknown key or fullscreen type.
// idx must be a positive stack position: the function pushes values as it works, and a negative
// index would then point at something else.
int readWindowSettings(lua_State *L, int idx, WindowSettings &settings)
{
	luaL_checktype(L, idx, LUA_TTABLE);

	// Every key must name a setting.
	lua_pushnil(L);
	// lua_next takes the previous key from the top of the stack and pushes the next key and its
	// value, so the key is at -2 and the value at -1 inside the loop.
	while (lua_next(L, idx))
	{
		// Checked before luaL_checkstring, which would turn a number key into a string in place
		// and so confuse the next lua_next.
		if (lua_type(L, -2) != LUA_TSTRING)
			return luax_typerror(L, -2, "string");

		const char *key = luaL_checkstring(L, -2);
		Window::Setting setting;
		if (!Window::getConstant(key, setting))
			return luaL_error(L, "Invalid window setting: %s", key);

		// Drops the value but keeps the key, which lua_next needs to go on.
		lua_pop(L, 1);
	}

	luax_rawgetfield(L, idx, settingName(Window::SETTING_FULLSCREEN_TYPE));
	if (!lua_isnoneornil(L, -1))
	{
		const char *typestr = luaL_checkstring(L, -1);
		if (!Window::getConstant(typestr, settings.fstype))
			return luaL_error(L, "Invalid fullscreen type: %s", typestr);
	}
	else
		settings.fstype = Window::FULLSCREEN_DESKTOP;
	lua_pop(L, 1);

	// A setting absent from the table gets the default given here, not the window's current value,
	// so a script that wants to keep a setting must pass it again.
	settings.fullscreen = luax_boolflag(L, idx, settingName(Window::SETTING_FULLSCREEN), false);
	settings.msaa = luax_intflag(L, idx, settingName(Window::SETTING_MSAA), 0);
	settings.resizable = luax_boolflag(L, idx, settingName(Window::SETTING_RESIZABLE), false);
	settings.minwidth = luax_intflag(L, idx, settingName(Window::SETTING_MIN_WIDTH), 1);
	settings.minheight = luax_intflag(L, idx, settingName(Window::SETTING_MIN_HEIGHT), 1);
	settings.borderless = luax_boolflag(L, idx, settingName(Window::SETTING_BORDERLESS), false);
	settings.centered = luax_boolflag(L, idx, settingName(Window::SETTING_CENTERED), true);
	// The default is 1 in script terms, so an absent display becomes index 0.
	settings.display = toIndex(luax_intflag(L, idx, settingName(Window::SETTING_DISPLAY), 1));
	settings.highdpi = luax_boolflag(L, idx, settingName(Window::SETTING_HIGHDPI), false);
	settings.vsync = luax_boolflag(L, idx, settingName(Window::SETTING_VSYNC), true);

	// Both values stay on the stack together, x at -2 and y at -1, until the pop of two below.
	luax_rawgetfield(L, idx, settingName(Window::SETTING_X));
	luax_rawgetfield(L, idx, settingName(Window::SETTING_Y));
	// One coordinate is enough to ask for a position, and the other then counts as 0: {x = 100}
	// gives x 100, y 0. With neither, useposition is false and x and y keep the values the struct
	// came with.
	settings.useposition = !(lua_isnoneornil(L, -2) && lua_isnoneornil(L, -1));
	if (settings.useposition)
	{
		settings.x = luax_toint(luaL_optnumber(L, -2, 0));
		settings.y = luax_toint(luaL_optnumber(L, -1, 0));
	}
	lua_pop(L, 2);

	return 0;
}

// The setField overloads expect the table on top of the stack; once the value is pushed the table
// is at -2, and lua_setfield pops the value again. The field's C++ type picks the overload, so a
// bool reaches Lua as a boolean and not as 0 or 1.
void setField(lua_State *L, Window::Setting setting, bool value)
{
	luax_pushboolean(L, value);
	lua_setfield(L, -2, settingName(setting));
}

void setField(lua_State *L, Window::Setting setting, double value)
{
	lua_pushnumber(L, value);
	lua_setfield(L, -2, settingName(setting));
}

void setField(lua_State *L, Window::Setting setting, int value)
{
	lua_pushinteger(L, value);
	lua_setfield(L, -2, settingName(setting));
}

} // anonymous

int w_getDisplayCount(lua_State *L)
{
	lua_pushinteger(L, instance(L)->getDisplayCount());
	return 1;
}

// The name is carried out of the lambda and pushed afterwards. If it is still null, lua_pushstring
// pushes nil.
int w_getDisplayName(lua_State *L)
{
	int index = checkindex(L, 1);
	const char *name = nullptr;
	luax_catchexcept(L, [&]() { name = instance(L)->getDisplayName(index); });
	lua_pushstring(L, name);
	return 1;
}

// Leaving out the third argument differs from passing an empty table: the first hands setWindow a
// null settings pointer, the second a full struct of the defaults from readWindowSettings.
int w_setMode(lua_State *L)
{
	int w = checkint(L, 1);
	int h = checkint(L, 2);

	if (lua_isnoneornil(L, 3))
	{
		luax_catchexcept(L, [&]() { luax_pushboolean(L, instance(L)->setWindow(w, h, nullptr)); });
		return 1;
	}

	WindowSettings settings;
	readWindowSettings(L, 3, settings);

	luax_catchexcept(L, [&]() { luax_pushboolean(L, instance(L)->setWindow(w, h, &settings)); });
	return 1;
}

// Returns width, height and a settings table. The table can go back into w_setMode, with two
// effects to know: x and y are both present, so useposition becomes true, and the refresh rate is
// not read back.
int w_getMode(lua_State *L)
{
	int w = 0, h = 0;
	WindowSettings settings;
	instance(L)->getWindow(w, h, settings);
	lua_pushinteger(L, w);
	lua_pushinteger(L, h);

	// Room for the 14 named fields set below; the number is only a size hint, but should follow
	// when a field is added.
	lua_createtable(L, 0, 14);

	// Stays as the answer if getConstant has no name for the type, whereas w_getFullscreen raises
	// an error in that case.
	const char *fstypestr = "desktop";
	Window::getConstant(settings.fstype, fstypestr);
	lua_pushstring(L, fstypestr);
	lua_setfield(L, -2, settingName(Window::SETTING_FULLSCREEN_TYPE));

	setField(L, Window::SETTING_FULLSCREEN, settings.fullscreen);
	setField(L, Window::SETTING_VSYNC, settings.vsync);
	setField(L, Window::SETTING_MSAA, settings.msaa);
	setField(L, Window::SETTING_RESIZABLE, settings.resizable);
	setField(L, Window::SETTING_MIN_WIDTH, settings.minwidth);
	setField(L, Window::SETTING_MIN_HEIGHT, settings.minheight);
	setField(L, Window::SETTING_BORDERLESS, settings.borderless);
	setField(L, Window::SETTING_CENTERED, settings.centered);
	// Undoes the shift made by readWindowSettings, so index 0 is reported as display 1.
	setField(L, Window::SETTING_DISPLAY, settings.display + 1);
	setField(L, Window::SETTING_HIGHDPI, settings.highdpi);
	setField(L, Window::SETTING_REFRESHRATE, settings.refreshrate);
	setField(L, Window::SETTING_X, settings.x);
	setField(L, Window::SETTING_Y, settings.y);

	return 3;
}

// Returns an array of {width, height} tables for the given display, or for the one the window is
// on if none is given.
int w_getFullscreenModes(lua_State *L)
{
	Window *window = instance(L);
	int displayindex = 0;
	if (!lua_isnoneornil(L, 1))
		displayindex = checkindex(L, 1);
	else
	{
		// getPosition reports all three values at once; only the display index is wanted here.
		int x, y;
		window->getPosition(x, y, displayindex);
	}

	std::vector<Window::WindowSize> modes = window->getFullscreenSizes(displayindex);

	lua_createtable(L, (int) modes.size(), 0);
	for (size_t i = 0; i < modes.size(); i++)
	{
		lua_createtable(L, 0, 2);
		lua_pushinteger(L, modes[i].width);
		lua_setfield(L, -2, "width");
		lua_pushinteger(L, modes[i].height);
		lua_setfield(L, -2, "height");
		// Stores the finished size table at position i + 1 and pops it, leaving the outer array on
		// top for the next round.
		lua_rawseti(L, -2, (int) i + 1);
	}
	return 1;
}

int w_setFullscreen(lua_State *L)
{
	bool fullscreen = luax_toboolean(L, 1);
	// FULLSCREEN_MAX_ENUM stands for "no type given". It is never passed on: it selects the
	// setFullscreen overload that takes no type.
	Window::FullscreenType fstype = Window::FULLSCREEN_MAX_ENUM;

	const char *typestr = lua_isnoneornil(L, 2) ? nullptr : luaL_checkstring(L, 2);
	if (typestr != nullptr && !Window::getConstant(typestr, fstype))
		return luaL_error(L, "Invalid fullscreen type: %s", typestr);

	bool success = false;
	if (fstype == Window::FULLSCREEN_MAX_ENUM)
		success = instance(L)->setFullscreen(fullscreen);
	else
		success = instance(L)->setFullscreen(fullscreen, fstype);

	luax_pushboolean(L, success);
	return 1;
}

int w_getFullscreen(lua_State *L)
{
	int w, h;
	WindowSettings settings;
	instance(L)->getWindow(w, h, settings);

	const char *typestr = nullptr;
	if (!Window::getConstant(settings.fstype, typestr))
		return luaL_error(L, "Unknown fullscreen type.");

	luax_pushboolean(L, settings.fullscreen);
	lua_pushstring(L, typestr);
	return 2;
}

int w_isOpen(lua_State *L)
{
	luax_pushboolean(L, instance(L)->isOpen());
	return 1;
}

int w_close(lua_State *L)
{
	instance(L)->close();
	return 0;
}

int w_getDesktopDimensions(lua_State *L)
{
	Window *window = instance(L);
	int width = 0, height = 0;
	int displayindex = 0;
	if (!lua_isnoneornil(L, 1))
		displayindex = checkindex(L, 1);
	else
	{
		int x, y;
		window->getPosition(x, y, displayindex);
	}
	window->getDesktopDimensions(displayindex, width, height);
	lua_pushinteger(L, width);
	lua_pushinteger(L, height);
	return 2;
}

// Without a third argument the coordinates go with the window's current display, so a script that
// moves a window about need not name one.
int w_setPosition(lua_State *L)
{
	Window *window = instance(L);
	int x = checkint(L, 1);
	int y = checkint(L, 2);

	int displayindex = 0;
	if (!lua_isnoneornil(L, 3))
		displayindex = checkindex(L, 3);
	else
	{
		int x_unused, y_unused;
		window->getPosition(x_unused, y_unused, displayindex);
	}

	window->setPosition(x, y, displayindex);
	return 0;
}

// The three results are in the order and numbering that w_setPosition accepts, so a saved position
// can be handed straight back.
int w_getPosition(lua_State *L)
{
	int x = 0, y = 0, displayindex = 0;
	instance(L)->getPosition(x, y, displayindex);
	lua_pushinteger(L, x);
	lua_pushinteger(L, y);
	lua_pushinteger(L, displayindex + 1);
	return 3;
}

int w_setIcon(lua_State *L)
{
	image::ImageData *i = luax_checktype<image::ImageData>(L, 1, TYPE_IMAGE_DATA);
	bool success = false;
	luax_catchexcept(L, [&]() { success = instance(L)->setIcon(i); });
	luax_pushboolean(L, success);
	return 1;
}

int w_getIcon(lua_State *L)
{
	luax_pushtype(L, TYPE_IMAGE_DATA, instance(L)->getIcon());
	return 1;
}

int w_setDisplaySleepEnabled(lua_State *L)
{
	instance(L)->setDisplaySleepEnabled(luax_toboolean(L, 1));
	return 0;
}

int w_isDisplaySleepEnabled(lua_State *L)
{
	luax_pushboolean(L, instance(L)->isDisplaySleepEnabled());
	return 1;
}

int w_setTitle(lua_State *L)
{
	// Copied into a std::string first, so the title does not depend on Lua's own string staying
	// alive.
	std::string title = luax_checkstring(L, 1);
	instance(L)->setWindowTitle(title);
	return 0;
}

int w_getTitle(lua_State *L)
{
	luax_pushstring(L, instance(L)->getWindowTitle());
	return 1;
}

int w_hasFocus(lua_State *L)
{
	luax_pushboolean(L, instance(L)->hasFocus());
	return 1;
}

int w_hasMouseFocus(lua_State *L)
{
	luax_pushboolean(L, instance(L)->hasMouseFocus());
	return 1;
}

int w_isVisible(lua_State *L)
{
	luax_pushboolean(L, instance(L)->isVisible());
	return 1;
}

int w_getPixelScale(lua_State *L)
{
	lua_pushnumber(L, instance(L)->getPixelScale());
	return 1;
}

// toPixels and fromPixels: one value, or a point.
int convertUnits(lua_State *L, double (Window::*one)(double) const,
	void (Window::*point)(double, double, double &, double &) const)
{
	// The second argument decides the form: with one number the result is one number, with two it
	// is the converted pair. Callers pass matching member functions, so both forms convert in the
	// same direction.
	double x = luaL_checknumber(L, 1);

	if (lua_isnoneornil(L, 2))
	{
		lua_pushnumber(L, (instance(L)->*one)(x));
		return 1;
	}

	double y = luaL_checknumber(L, 2);
	double ox = 0.0, oy = 0.0;
	(instance(L)->*point)(x, y, ox, oy);
	lua_pushnumber(L, ox);
	lua_pushnumber(L, oy);
	return 2;
}

int w_toPixels(lua_State *L)
{
	// The name is the same twice, but each parameter's type picks its own overload: the one-value
	// function first, the point function second.
	return convertUnits(L, &Window::toPixels, &Window::toPixels);
}

int w_fromPixels(lua_State *L)
{
	return convertUnits(L, &Window::fromPixels, &Window::fromPixels);
}

int w_minimize(lua_State *L)
{
	instance(L)->minimize();
	return 0;
}

int w_maximize(lua_State *L)
{
	instance(L)->maximize();
	return 0;
}

int w_isMaximized(lua_State *L)
{
	luax_pushboolean(L, instance(L)->isMaximized());
	return 1;
}

// Takes two forms, told apart by whether the third argument is a table. With a button table, type
// and attach flag are arguments 4 and 5 and the result is a button number; without one, they are
// arguments 3 and 4 and the result is a success flag.
int w_showMessageBox(lua_State *L)
{
	Window::MessageBoxData data = {};
	// The type used when the script names none.
	data.type = Window::MESSAGEBOX_INFO;

	data.title = luax_checkstring(L, 1);
	data.message = luax_checkstring(L, 2);

	if (lua_istable(L, 3))
	{
		// Counts only the array part; enterbutton and escapebutton sit in the same table under
		// string keys and do not become buttons.
		size_t numbuttons = luax_objlen(L, 3);
		if (numbuttons == 0)
			return luaL_error(L, "Must have at least one messagebox button.");

		for (size_t i = 0; i < numbuttons; i++)
		{
			lua_rawgeti(L, 3, (int) i + 1);
			data.buttons.push_back(luax_checkstring(L, -1));
			lua_pop(L, 1);
		}

		// The script gives a button number from 1. When absent, Enter picks the first button,
		// index 0.
		luax_rawgetfield(L, 3, "enterbutton");
		if (!lua_isnoneornil(L, -1))
			data.enterButtonIndex = toIndex(luax_toint(lua_tonumber(L, -1)));
		else
			data.enterButtonIndex = 0;
		lua_pop(L, 1);

		// When absent, Escape picks the last button: with three buttons that is index 2. The
		// button list must therefore be filled before this point.
		luax_rawgetfield(L, 3, "escapebutton");
		if (!lua_isnoneornil(L, -1))
			data.escapeButtonIndex = toIndex(luax_toint(lua_tonumber(L, -1)));
		else
			data.escapeButtonIndex = (int) data.buttons.size() - 1;
		lua_pop(L, 1);

		const char *typestr = lua_isnoneornil(L, 4) ? nullptr : luaL_checkstring(L, 4);
		if (typestr != nullptr && !Window::getConstant(typestr, data.type))
			return luaL_error(L, "Invalid messagebox type: %s", typestr);

		data.attachToWindow = luax_optboolean(L, 5, true);

		int pressedbutton = instance(L)->showMessageBox(data);
		// Back to script numbering, so index 0 is returned as button 1.
		lua_pushinteger(L, pressedbutton + 1);
	}
	else
	{
		const char *typestr = lua_isnoneornil(L, 3) ? nullptr : luaL_checkstring(L, 3);
		if (typestr != nullptr && !Window::getConstant(typestr, data.type))
			return luaL_error(L, "Invalid messagebox type: %s", typestr);

		data.attachToWindow = luax_optboolean(L, 4, true);

		bool success = instance(L)->showMessageBox(data.title, data.message, data.type, data.attachToWindow);
		luax_pushboolean(L, success);
	}

	return 1;
}

int w_requestAttention(lua_State *L)
{
	bool continuous = luax_optboolean(L, 1, false);
	instance(L)->requestAttention(continuous);
	return 0;
}

// The names scripts see. isCreated and isOpen share one function, and the null pair marks the end
// for the registration code, so new entries go before it.
static const luaL_Reg functions[] =
{
	{ "getDisplayCount", w_getDisplayCount },
	{ "getDisplayName", w_getDisplayName },
	{ "setMode", w_setMode },
	{ "getMode", w_getMode },
	{ "getFullscreenModes", w_getFullscreenModes },
	{ "setFullscreen", w_setFullscreen },
	{ "getFullscreen", w_getFullscreen },
	{ "isOpen", w_isOpen },
	{ "isCreated", w_isOpen },
	{ "close", w_close },
	{ "getDesktopDimensions", w_getDesktopDimensions },
	{ "setPosition", w_setPosition },
	{ "getPosition", w_getPosition },
	{ "setIcon", w_setIcon },
	{ "getIcon", w_getIcon },
	{ "setDisplaySleepEnabled", w_setDisplaySleepEnabled },
	{ "isDisplaySleepEnabled", w_isDisplaySleepEnabled },
	{ "setTitle", w_setTitle },
	{ "getTitle", w_getTitle },
	{ "hasFocus", w_hasFocus },
	{ "hasMouseFocus", w_hasMouseFocus },
	{ "isVisible", w_isVisible },
	{ "getPixelScale", w_getPixelScale },
	{ "toPixels", w_toPixels },
	{ "fromPixels", w_fromPixels },
	{ "minimize", w_minimize },
	{ "maximize", w_maximize },
	{ "isMaximized", w_isMaximized },
	{ "showMessageBox", w_showMessageBox },
	{ "requestAttention", w_requestAttention },
	{ nullptr, nullptr }
};

} // window
} // dido

using namespace dido;

// Called by Lua when the module is loaded. The module object comes first, because the registered
// functions look up the live instance when they are called.
DIDO_EXPORT int luaopen_dido_window(lua_State *L)
{
	Module *instance = luax_instantiate(L, Module::MODULE_WINDOW, window::Window::create);

	WrappedModule w = {instance, "window", TYPE_WINDOW_MODULE, window::functions, nullptr};

	return luax_register_module(L, w);
}
