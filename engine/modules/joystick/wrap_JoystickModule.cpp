/*
 * Exposes the joystick module to Lua: listing connected joysticks, and reading, changing, loading
 * and saving gamepad mappings. Wrappers look up the running module through instance, and mapping
 * calls run inside luax_catchexcept because the module reports bad input by throwing. File checks
 * and writes go through the filesystem module's Lua functions. luaopen_dido_joystick creates the
 * module and registers its functions together with the joystick type.
 */
#include "wrap_JoystickModule.h"
#include "wrap_Joystick.h"
#include "common/StrongRef.h"
#include "modules/filesystem/wrap_Filesystem.h"

#include <climits>
#include <cstring>

namespace dido
{
namespace joystick
{

namespace
{

JoystickModule *instance(lua_State *L)
{
	return luax_liveinstance<JoystickModule>(L, Module::MODULE_JOYSTICK, "joystick");
}

// A gamepad axis name, else a gamepad button name.
Joystick::GamepadInput checkGamepadInput(lua_State *L, int idx)
{
	const char *str = luaL_checkstring(L, idx);
	Joystick::GamepadInput gpinput;

	// Axis names are tried first, so a name known to both lists would mean the axis. If neither
	// matches, luaL_error leaves the function before the unset type can be returned.
	if (Joystick::getConstant(str, gpinput.axis))
		gpinput.type = Joystick::INPUT_TYPE_AXIS;
	else if (Joystick::getConstant(str, gpinput.button))
		gpinput.type = Joystick::INPUT_TYPE_BUTTON;
	else
		luaL_error(L, "Invalid gamepad axis/button: %s", str);

	return gpinput;
}

} // anonymous

int w_getJoysticks(lua_State *L)
{
	JoystickModule *module = instance(L);
	int stickcount = module->getJoystickCount();
	lua_createtable(L, stickcount, 0);

	for (int i = 0; i < stickcount; i++)
	{
		// The joystick is pushed above the table, which is why the table is at -2 below. Position
		// i + 1 is the number getConnectedIndex gives for the same joystick.
		luax_pushtype(L, TYPE_JOYSTICK, module->getJoystick(i));
		lua_rawseti(L, -2, i + 1);
	}

	return 1;
}

int w_Joystick_getConnectedIndex(lua_State *L)
{
	Joystick *j = luax_checkjoystick(L, 1);
	int index = instance(L)->getIndex(j);
	// getIndex gives -1 for a joystick that is not in the connected list, and Lua sees that as
	// nil.
	if (index >= 0)
		lua_pushinteger(L, index + 1);
	else
		lua_pushnil(L);
	return 1;
}

int w_getJoystickCount(lua_State *L)
{
	lua_pushinteger(L, instance(L)->getJoystickCount());
	return 1;
}

int w_setGamepadMapping(lua_State *L)
{
	// Only the GUID is needed, not a connected joystick.
	std::string guid = luax_checkstring(L, 1);
	Joystick::GamepadInput gpinput = checkGamepadInput(L, 2);

	const char *typestr = luaL_checkstring(L, 3);
	Joystick::JoystickInput jinput;
	if (!Joystick::getConstant(typestr, jinput.type))
		return luaL_error(L, "Invalid joystick input type: %s", typestr);

	int index = luax_checkint(L, 4);
	// Lua's 1 becomes 0, and INT_MIN is kept because subtracting from it would overflow. A Lua
	// index of 0 becomes -1, for which the module builds no input text and throws.
	jinput.index = index == INT_MIN ? index : index - 1;

	// Only a hat needs argument 5, its direction. Hat 2 is written to the mapping as "h1."
	// followed by the direction's SDL value.
	if (jinput.type == Joystick::INPUT_TYPE_HAT)
	{
		const char *hatstr = luaL_checkstring(L, 5);
		if (!Joystick::getConstant(hatstr, jinput.hat))
			return luaL_error(L, "Invalid joystick hat: %s", hatstr);
	}

	bool success = false;
	// An invalid GUID or input throws, whereas a mapping that SDL refuses comes back as false.
	luax_catchexcept(L, [&]() { success = instance(L)->setGamepadMapping(guid, gpinput, jinput); });

	luax_pushboolean(L, success);
	return 1;
}

int w_getGamepadMapping(lua_State *L)
{
	// The test below uses lua_type, not lua_isstring, so a number is checked as a joystick and not
	// taken as GUID text.
	std::string guid;

	// The GUID, or a joystick whose GUID it is.
	if (lua_type(L, 1) == LUA_TSTRING)
		guid = luax_checkstring(L, 1);
	else
		guid = luax_checkjoystick(L, 1)->getGUID();

	Joystick::GamepadInput gpinput = checkGamepadInput(L, 2);

	Joystick::JoystickInput jinput;
	luax_catchexcept(L, [&]() { jinput = instance(L)->getGamepadMapping(guid, gpinput); });

	// Covers a GUID without a mapping, a control without a binding, and a binding whose text
	// cannot be read. Lua then gets no results at all.
	if (jinput.type == Joystick::INPUT_TYPE_MAX_ENUM)
		return 0;

	const char *inputtypestr = nullptr;
	if (!Joystick::getConstant(jinput.type, inputtypestr))
		return luaL_error(L, "Unknown joystick input type.");

	lua_pushstring(L, inputtypestr);
	// Indices read from mapping text stop at INT_MAX - 1, so adding 1 still fits an int.
	lua_pushinteger(L, (lua_Integer) jinput.index + 1);

	if (jinput.type == Joystick::INPUT_TYPE_HAT)
	{
		const char *hatstr = nullptr;
		if (!Joystick::getConstant(jinput.hat, hatstr))
			return luaL_error(L, "Unknown joystick hat.");

		lua_pushstring(L, hatstr);
		return 3;
	}

	return 2;
}

int w_loadGamepadMappings(lua_State *L)
{
	// Text with a zero byte in it is no file name: it is the mappings.
	bool isfile = false;
	size_t length = 0;
	const char *text = lua_type(L, 1) == LUA_TSTRING ? lua_tolstring(L, 1, &length) : nullptr;
	if (text != nullptr && memchr(text, '\0', length) == nullptr)
	{
		luax_getfunction(L, "filesystem", "isFile");
		lua_pushvalue(L, 1);
		luax_call(L, 1, 1);
		isfile = luax_toboolean(L, -1);
		lua_pop(L, 1);
	}

	std::string mappings;

	// A string that names no file is itself the mapping text. Values of other types go to
	// luax_getfiledata.
	if (isfile || lua_type(L, 1) != LUA_TSTRING)
	{
		StrongRef<filesystem::FileData> fd = adopt(filesystem::luax_getfiledata(L, 1));
		// The explicit size keeps any zero bytes, and the copy lets the text outlive fd.
		mappings = std::string((const char *) fd->getData(), fd->getSize());
	}
	else
		mappings = luax_checkstring(L, 1);

	// Unusable lines are skipped as long as another line succeeds. The module throws if none does,
	// which includes empty text.
	luax_catchexcept(L, [&]() { instance(L)->loadGamepadMappings(mappings); });
	return 0;
}

int w_saveGamepadMappings(lua_State *L)
{
	std::string mappings;
	luax_catchexcept(L, [&]() { mappings = instance(L)->saveGamepadMappings(); });

	if (!lua_isnoneornil(L, 1))
	{
		// write reports a failure as false plus a message, not as an error.
		luax_getfunction(L, "filesystem", "write");
		lua_pushvalue(L, 1);
		luax_pushstring(L, mappings);
		// Two results are requested, so success is at -2 and the message at -1. Lua fills a
		// missing message with nil, and the fallback text below covers that.
		luax_call(L, 2, 2);
		if (!lua_toboolean(L, -2))
		{
			const char *why = lua_tostring(L, -1);
			return luaL_error(L, "%s", why != nullptr ? why : "Could not write the gamepad mappings.");
		}
		lua_pop(L, 2);
	}

	// The text is returned whether or not a file was written.
	luax_pushstring(L, mappings);
	return 1;
}

static const luaL_Reg functions[] =
{
	{ "getJoysticks", w_getJoysticks },
	{ "getJoystickCount", w_getJoystickCount },
	{ "setGamepadMapping", w_setGamepadMapping },
	{ "getGamepadMapping", w_getGamepadMapping },
	{ "loadGamepadMappings", w_loadGamepadMappings },
	{ "saveGamepadMappings", w_saveGamepadMappings },
	{ nullptr, nullptr }
};

static const lua_CFunction types[] =
{
	luaopen_joystick,
	nullptr
};

} // joystick
} // dido

using namespace dido;

// Lua's require derives this symbol from the name "dido.joystick" by turning the dot into an
// underscore, so the two must change together.
DIDO_EXPORT int luaopen_dido_joystick(lua_State *L)
{
	Module *instance = luax_instantiate(L, Module::MODULE_JOYSTICK, joystick::JoystickModule::create);

	WrappedModule w = {instance, "joystick", TYPE_JOYSTICK_MODULE, joystick::functions, joystick::types};

	return luax_register_module(L, w);
}
