/*
 * Exposes the keyboard module to Lua. Each function reads its arguments from the Lua stack, turns
 * key and scancode names into enum values through Keyboard::getConstant where it takes them, and
 * calls the module that instance() returns; the int it returns is the number of results pushed.
 * The held-key queries skip names they do not know, while the two conversions raise a Lua error
 * for them. luaopen_dido_keyboard creates the module and registers the function table.
 */
#include "wrap_Keyboard.h"

namespace dido
{
namespace keyboard
{

namespace
{

Keyboard *instance(lua_State *L)
{
	return luax_liveinstance<Keyboard>(L, Module::MODULE_KEYBOARD, "keyboard");
}

// Names as separate arguments, or one table of them; unknown names are skipped.
template <typename T>
std::vector<T> checkNames(lua_State *L)
{
	std::vector<T> out;
	// idx is where the value lies and argn the argument an error names. They differ for table
	// elements, which lie on top of the stack but belong to argument 1. Numbers pass too, so
	// isDown(1) asks for the key named "1".
	auto add = [&](int idx, int argn) {
		if (lua_type(L, idx) != LUA_TSTRING && lua_type(L, idx) != LUA_TNUMBER)
			luaL_argerror(L, argn, lua_pushfstring(L, "string expected, got %s", luaL_typename(L, idx)));
		T value;
		if (Keyboard::getConstant(lua_tostring(L, idx), value))
			out.push_back(value);
	};

	if (lua_istable(L, 1))
	{
		int n = (int) lua_objlen(L, 1);
		out.reserve(luax_reservelen((size_t) n));
		for (int i = 1; i <= n; i++)
		{
			// Pushes a copy, so when lua_tostring turns a number into a string in place, the
			// script's table keeps its number.
			lua_rawgeti(L, 1, i);
			add(-1, 1);
			lua_pop(L, 1);
		}
	}
	else
	{
		int n = lua_gettop(L);
		out.reserve(n);
		for (int i = 1; i <= n; i++)
			add(i, i);
	}
	return out;
}

} // anonymous

int w_setKeyRepeat(lua_State *L)
{
	instance(L)->setKeyRepeat(luax_toboolean(L, 1));
	return 0;
}

int w_hasKeyRepeat(lua_State *L)
{
	luax_pushboolean(L, instance(L)->hasKeyRepeat());
	return 1;
}

int w_setTextInput(lua_State *L)
{
	bool enable = luax_toboolean(L, 1);
	// One argument only switches text input; with more, all four numbers are required, so a call
	// with just x raises an argument error.
	if (lua_gettop(L) <= 1)
		instance(L)->setTextInput(enable);
	else
	{
		double x = luaL_checknumber(L, 2);
		double y = luaL_checknumber(L, 3);
		double w = luaL_checknumber(L, 4);
		double h = luaL_checknumber(L, 5);
		instance(L)->setTextInput(enable, x, y, w, h);
	}
	return 0;
}

int w_hasTextInput(lua_State *L)
{
	luax_pushboolean(L, instance(L)->hasTextInput());
	return 1;
}

int w_hasScreenKeyboard(lua_State *L)
{
	luax_pushboolean(L, instance(L)->hasScreenKeyboard());
	return 1;
}

int w_isDown(lua_State *L)
{
	std::vector<Keyboard::Key> keys = checkNames<Keyboard::Key>(L);
	luax_pushboolean(L, instance(L)->isDown(keys));
	return 1;
}

int w_isScancodeDown(lua_State *L)
{
	std::vector<Keyboard::Scancode> scancodes = checkNames<Keyboard::Scancode>(L);
	luax_pushboolean(L, instance(L)->isScancodeDown(scancodes));
	return 1;
}

int w_getScancodeFromKey(lua_State *L)
{
	const char *name = luaL_checkstring(L, 1);
	Keyboard::Key key;
	if (!Keyboard::getConstant(name, key))
		return luaL_error(L, "Invalid key constant: %s", name);

	const char *out = nullptr;
	// A key with no place on the layout comes back as SCANCODE_UNKNOWN, which has the name
	// "unknown", so the script gets that string and no error.
	if (!Keyboard::getConstant(instance(L)->getScancodeFromKey(key), out))
		return luaL_error(L, "Unknown scancode.");
	lua_pushstring(L, out);
	return 1;
}

int w_getKeyFromScancode(lua_State *L)
{
	const char *name = luaL_checkstring(L, 1);
	Keyboard::Scancode scancode;
	if (!Keyboard::getConstant(name, scancode))
		return luaL_error(L, "Invalid scancode: %s", name);

	const char *out = nullptr;
	if (!Keyboard::getConstant(instance(L)->getKeyFromScancode(scancode), out))
		return luaL_error(L, "Unknown key constant");
	lua_pushstring(L, out);
	return 1;
}

static const luaL_Reg functions[] =
{
	{ "setKeyRepeat", w_setKeyRepeat },
	{ "hasKeyRepeat", w_hasKeyRepeat },
	{ "setTextInput", w_setTextInput },
	{ "hasTextInput", w_hasTextInput },
	{ "hasScreenKeyboard", w_hasScreenKeyboard },
	{ "isDown", w_isDown },
	{ "isScancodeDown", w_isScancodeDown },
	{ "getScancodeFromKey", w_getScancodeFromKey },
	{ "getKeyFromScancode", w_getKeyFromScancode },
	{ nullptr, nullptr }
};

} // keyboard
} // dido

using namespace dido;

DIDO_EXPORT int luaopen_dido_keyboard(lua_State *L)
{
	Module *instance = luax_instantiate(L, Module::MODULE_KEYBOARD, keyboard::Keyboard::create);

	WrappedModule w = {instance, "keyboard", TYPE_KEYBOARD_MODULE, keyboard::functions, nullptr};

	return luax_register_module(L, w);
}
