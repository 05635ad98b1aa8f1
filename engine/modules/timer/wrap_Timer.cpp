/*
 * Gives Lua the timer module. Apart from getTime, which reads a static clock, each function looks
 * up the live module again through instance() and forwards to it. luaopen_dido_timer creates the
 * module and registers it together with the function table.
 */
#include "wrap_Timer.h"
#include "Timer.h"

namespace dido
{
namespace timer
{

namespace
{

// The live module; a Lua state that has these functions holds it.
Timer *instance(lua_State *L)
{
	return luax_liveinstance<Timer>(L, Module::MODULE_TIMER, "timer");
}

} // anonymous

int w_step(lua_State *L)
{
	instance(L)->step();
	return 0;
}

int w_getDelta(lua_State *L)
{
	lua_pushnumber(L, instance(L)->getDelta());
	return 1;
}

int w_getFPS(lua_State *L)
{
	lua_pushinteger(L, instance(L)->getFPS());
	return 1;
}

int w_getAverageDelta(lua_State *L)
{
	lua_pushnumber(L, instance(L)->getAverageDelta());
	return 1;
}

int w_sleep(lua_State *L)
{
	// A missing or non-numeric argument raises a Lua error here, before the module is looked up.
	double seconds = luaL_checknumber(L, 1);
	instance(L)->sleep(seconds);
	return 0;
}

int w_getTime(lua_State *L)
{
	lua_pushnumber(L, Timer::getTime());
	return 1;
}

// The null pair marks the end of the list.
static const luaL_Reg functions[] =
{
	{ "step", w_step },
	{ "getDelta", w_getDelta },
	{ "getFPS", w_getFPS },
	{ "getAverageDelta", w_getAverageDelta },
	{ "sleep", w_sleep },
	{ "getTime", w_getTime },
	{ nullptr, nullptr }
};

} // timer
} // dido

using namespace dido;

DIDO_EXPORT int luaopen_dido_timer(lua_State *L)
{
	Module *instance = luax_instantiate(L, Module::MODULE_TIMER, timer::Timer::create);

	WrappedModule w = {instance, "timer", TYPE_TIMER_MODULE, timer::functions, nullptr};

	return luax_register_module(L, w);
}
