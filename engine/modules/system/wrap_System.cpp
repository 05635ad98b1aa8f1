/*
 * Lets Lua scripts use the system module: each wrapper reads its arguments from the Lua stack,
 * calls the live module and pushes its results, returning how many there are. The opener at the
 * end obtains the module and registers the function table under "system".
 */
#include "wrap_System.h"
#include "System.h"

namespace dido
{
namespace system
{

namespace
{

// The live module; a Lua state that has these functions holds it.
System *instance(lua_State *L)
{
	return luax_liveinstance<System>(L, Module::MODULE_SYSTEM, "system");
}

} // anonymous

int w_getOS(lua_State *L)
{
	lua_pushstring(L, instance(L)->getOS());
	return 1;
}

int w_getProcessorCount(lua_State *L)
{
	lua_pushinteger(L, instance(L)->getProcessorCount());
	return 1;
}

int w_setClipboardText(lua_State *L)
{
	const char *text = luaL_checkstring(L, 1);
	// The pointer belongs to the Lua string at index 1, which stays on the stack during the call,
	// so the text needs no copy here.
	luax_catchexcept(L, [&]() { instance(L)->setClipboardText(text); });
	return 0;
}

int w_getClipboardText(lua_State *L)
{
	luax_pushstring(L, instance(L)->getClipboardText());
	return 1;
}

int w_getPowerInfo(lua_State *L)
{
	// A negative number means unknown, so a value the module leaves alone reaches the script as
	// nil. With percent 80 and seconds still -1, the script gets the state, 80 and nil.
	int seconds = -1, percent = -1;
	const char *str = nullptr;

	System::PowerState state = instance(L)->getPowerInfo(seconds, percent);

	// A state without a constant name still gives text, so the first result is never nil.
	if (!System::getConstant(state, str))
		str = "unknown";

	lua_pushstring(L, str);

	if (percent >= 0)
		lua_pushinteger(L, percent);
	else
		lua_pushnil(L);

	if (seconds >= 0)
		lua_pushinteger(L, seconds);
	else
		lua_pushnil(L);

	return 3;
}

int w_openURL(lua_State *L)
{
	std::string url = luax_checkstring(L, 1);
	bool opened = instance(L)->openURL(url);
	luax_pushboolean(L, opened);
	return 1;
}

int w_vibrate(lua_State *L)
{
	// A missing or nil argument means half a second; a value that is not a number raises a Lua
	// error.
	double seconds = luaL_optnumber(L, 1, 0.5);
	instance(L)->vibrate(seconds);
	return 0;
}

static const luaL_Reg functions[] =
{
	{ "getOS", w_getOS },
	{ "getProcessorCount", w_getProcessorCount },
	{ "setClipboardText", w_setClipboardText },
	{ "getClipboardText", w_getClipboardText },
	{ "getPowerInfo", w_getPowerInfo },
	{ "openURL", w_openURL },
	{ "vibrate", w_vibrate },
	{ nullptr, nullptr }
};

} // system
} // dido

using namespace dido;

DIDO_EXPORT int luaopen_dido_system(lua_State *L)
{
	Module *instance = luax_instantiate(L, Module::MODULE_SYSTEM, system::System::create);

	WrappedModule w = {instance, "system", TYPE_SYSTEM_MODULE, system::functions, nullptr};

	return luax_register_module(L, w);
}
