/*
 * Exposes joystick objects to Lua as methods. Each wrapper takes the joystick from argument 1,
 * converts what follows, calls the object and returns the number of results it pushed. Lua counts
 * inputs and ids from 1 and the engine from 0, so numbers are shifted in both directions. Gamepad
 * names are translated by Joystick::getConstant, and an unknown one raises a Lua error.
 * luaopen_joystick registers the method table, which also borrows two functions from the module's
 * bindings.
 */
#include "wrap_Joystick.h"
#include "wrap_JoystickModule.h"

#include <climits>

namespace dido
{
namespace joystick
{

namespace
{

// A 1-based Lua number as a 0-based index, truncated; saturating, so the
// smallest int stays itself instead of wrapping.
int toIndex(lua_Number n)
{
	// Lua's 1 gives 0 and its 0 gives -1. No range is checked here, so such an index goes on to
	// the joystick as it is.
	int v = luax_toint(n);
	return v == INT_MIN ? v : v - 1;
}

// idx is where the value lies on the stack and argn is the argument the error message names; they
// differ for table elements. lua_isnumber also accepts numeric strings, so "3" gives 2.
int checkIndex(lua_State *L, int idx, int argn)
{
	if (!lua_isnumber(L, idx))
		luaL_argerror(L, argn, lua_pushfstring(L, "number expected, got %s", luaL_typename(L, idx)));
	return toIndex(lua_tonumber(L, idx));
}

} // anonymous

Joystick *luax_checkjoystick(lua_State *L, int idx)
{
	return luax_checktype<Joystick>(L, idx, TYPE_JOYSTICK);
}

int w_Joystick_isConnected(lua_State *L)
{
	luax_pushboolean(L, luax_checkjoystick(L, 1)->isConnected());
	return 1;
}

int w_Joystick_getName(lua_State *L)
{
	lua_pushstring(L, luax_checkjoystick(L, 1)->getName());
	return 1;
}

int w_Joystick_getID(lua_State *L)
{
	Joystick *j = luax_checkjoystick(L, 1);
	lua_pushinteger(L, j->getID() + 1);

	int instanceid = j->getInstanceID();
	// The instance id is -1 until a device supplies one, and a negative id becomes nil. An id of 0
	// is valid and becomes 1.
	if (instanceid >= 0)
		lua_pushinteger(L, instanceid + 1);
	else
		lua_pushnil(L);
	return 2;
}

int w_Joystick_getGUID(lua_State *L)
{
	luax_pushstring(L, luax_checkjoystick(L, 1)->getGUID());
	return 1;
}

int w_Joystick_getAxisCount(lua_State *L)
{
	lua_pushinteger(L, luax_checkjoystick(L, 1)->getAxisCount());
	return 1;
}

int w_Joystick_getButtonCount(lua_State *L)
{
	lua_pushinteger(L, luax_checkjoystick(L, 1)->getButtonCount());
	return 1;
}

int w_Joystick_getHatCount(lua_State *L)
{
	lua_pushinteger(L, luax_checkjoystick(L, 1)->getHatCount());
	return 1;
}

int w_Joystick_getAxis(lua_State *L)
{
	Joystick *j = luax_checkjoystick(L, 1);
	int axisindex = toIndex(luaL_checknumber(L, 2));
	lua_pushnumber(L, j->getAxis(axisindex));
	return 1;
}

int w_Joystick_getAxes(lua_State *L)
{
	Joystick *j = luax_checkjoystick(L, 1);
	std::vector<float> axes = j->getAxes();

	// Every axis becomes a separate return value. Lua guarantees a C function only 20 free stack
	// slots, so room is reserved before pushing.
	luaL_checkstack(L, (int) axes.size(), "too many axes");
	for (float value : axes)
		lua_pushnumber(L, value);
	return (int) axes.size();
}

int w_Joystick_getHat(lua_State *L)
{
	Joystick *j = luax_checkjoystick(L, 1);
	int hatindex = toIndex(luaL_checknumber(L, 2));

	// The result of getConstant is ignored, so this start value is what Lua receives if no name is
	// written for the hat's state.
	const char *direction = "";
	Joystick::getConstant(j->getHat(hatindex), direction);

	lua_pushstring(L, direction);
	return 1;
}

int w_Joystick_isDown(lua_State *L)
{
	Joystick *j = luax_checkjoystick(L, 1);

	// The buttons come as one table or as separate arguments. In the second form the joystick
	// occupies slot 1, so isDown(1, 3) called as a method has a top of 3 and a num of 2. An empty
	// table or a missing argument gives 0 and then fails the number check on argument 2.
	bool istable = lua_istable(L, 2);
	int num = istable ? (int) lua_objlen(L, 2) : lua_gettop(L) - 1;

	// At least one button.
	if (num == 0)
		luaL_checknumber(L, 2);

	std::vector<int> buttons;
	// A table's length is only a border: a few spread-out keys can give
	// hundreds of millions, so the list grows as it is read.
	buttons.reserve(luax_reservelen((size_t) num));

	if (istable)
	{
		for (int i = 0; i < num; i++)
		{
			// The element is at the top of the stack, but an error has to name argument 2, the
			// table. A hole reads as nil and raises that error. Popping on each turn keeps the
			// stack level however long the table is.
			lua_rawgeti(L, 2, i + 1);
			buttons.push_back(checkIndex(L, -1, 2));
			lua_pop(L, 1);
		}
	}
	else
	{
		// Here stack slot and argument number coincide: i = 0 is argument 2, the first after the
		// joystick.
		for (int i = 0; i < num; i++)
			buttons.push_back(checkIndex(L, i + 2, i + 2));
	}

	luax_pushboolean(L, j->isDown(buttons));
	return 1;
}

int w_Joystick_isGamepad(lua_State *L)
{
	luax_pushboolean(L, luax_checkjoystick(L, 1)->isGamepad());
	return 1;
}

int w_Joystick_getGamepadAxis(lua_State *L)
{
	Joystick *j = luax_checkjoystick(L, 1);

	const char *str = luaL_checkstring(L, 2);
	Joystick::GamepadAxis axis;
	// axis has no value until this succeeds. luaL_error does not return, so the call below cannot
	// see it unset.
	if (!Joystick::getConstant(str, axis))
		return luaL_error(L, "Invalid gamepad axis: %s", str);

	lua_pushnumber(L, j->getGamepadAxis(axis));
	return 1;
}

int w_Joystick_isGamepadDown(lua_State *L)
{
	Joystick *j = luax_checkjoystick(L, 1);

	// Takes the same two forms as isDown, with names in place of numbers. One unknown name raises
	// an error before the joystick is asked anything.
	bool istable = lua_istable(L, 2);
	int num = istable ? (int) lua_objlen(L, 2) : lua_gettop(L) - 1;

	// At least one button.
	if (num == 0)
		luaL_checkstring(L, 2);

	std::vector<Joystick::GamepadButton> buttons;
	// A table's length is only a border: a few spread-out keys can give
	// hundreds of millions, so the list grows as it is read.
	buttons.reserve(luax_reservelen((size_t) num));

	Joystick::GamepadButton button;

	if (istable)
	{
		for (int i = 0; i < num; i++)
		{
			lua_rawgeti(L, 2, i + 1);
			// str points into the string on the stack, so the element is popped only after the
			// last use of str.
			const char *str = luaL_checkstring(L, -1);
			if (!Joystick::getConstant(str, button))
				return luaL_error(L, "Invalid gamepad button: %s", str);
			buttons.push_back(button);
			lua_pop(L, 1);
		}
	}
	else
	{
		for (int i = 0; i < num; i++)
		{
			const char *str = luaL_checkstring(L, i + 2);
			if (!Joystick::getConstant(str, button))
				return luaL_error(L, "Invalid gamepad button: %s", str);
			buttons.push_back(button);
		}
	}

	luax_pushboolean(L, j->isGamepadDown(buttons));
	return 1;
}

int w_Joystick_isVibrationSupported(lua_State *L)
{
	luax_pushboolean(L, luax_checkjoystick(L, 1)->isVibrationSupported());
	return 1;
}

int w_Joystick_setVibration(lua_State *L)
{
	Joystick *j = luax_checkjoystick(L, 1);
	bool success = false;

	// Nothing or nil selects the form without arguments. Otherwise right defaults to left and
	// duration to -1, so a single 0.5 calls setVibration(0.5, 0.5, -1).
	if (lua_isnoneornil(L, 2))
		success = j->setVibration();
	else
	{
		float left = (float) luaL_checknumber(L, 2);
		float right = (float) luaL_optnumber(L, 3, left);
		float duration = (float) luaL_optnumber(L, 4, -1.0);
		success = j->setVibration(left, right, duration);
	}

	luax_pushboolean(L, success);
	return 1;
}

int w_Joystick_getVibration(lua_State *L)
{
	// Neither variable has a starting value, so getVibration must write both.
	float left, right;
	luax_checkjoystick(L, 1)->getVibration(left, right);
	lua_pushnumber(L, left);
	lua_pushnumber(L, right);
	return 2;
}

// The null pair ends the list. w_getGamepadMapping can serve as a method because it accepts a
// joystick as its first argument as well as a GUID.
static const luaL_Reg functions[] =
{
	{ "isConnected", w_Joystick_isConnected },
	{ "getName", w_Joystick_getName },
	{ "getID", w_Joystick_getID },
	{ "getGUID", w_Joystick_getGUID },
	{ "getAxisCount", w_Joystick_getAxisCount },
	{ "getButtonCount", w_Joystick_getButtonCount },
	{ "getHatCount", w_Joystick_getHatCount },
	{ "getAxis", w_Joystick_getAxis },
	{ "getAxes", w_Joystick_getAxes },
	{ "getHat", w_Joystick_getHat },
	{ "isDown", w_Joystick_isDown },
	{ "isGamepad", w_Joystick_isGamepad },
	{ "getGamepadAxis", w_Joystick_getGamepadAxis },
	{ "isGamepadDown", w_Joystick_isGamepadDown },
	{ "isVibrationSupported", w_Joystick_isVibrationSupported },
	{ "setVibration", w_Joystick_setVibration },
	{ "getVibration", w_Joystick_getVibration },

	// From the module's bindings.
	{ "getConnectedIndex", w_Joystick_getConnectedIndex },
	{ "getGamepadMapping", w_getGamepadMapping },
	{ nullptr, nullptr }
};

int luaopen_joystick(lua_State *L)
{
	return luax_register_type(L, TYPE_JOYSTICK, "Joystick", functions, nullptr);
}

} // joystick
} // dido
