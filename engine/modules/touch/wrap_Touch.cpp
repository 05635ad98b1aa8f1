/*
 * Gives Lua the active touches. Scripts get ids from getTouches as light userdata and hand them
 * back to getPosition or getPressure, which look the touch up again on each call. An id is
 * therefore good only while its finger is down.
 */
#include "wrap_Touch.h"

namespace dido
{
namespace touch
{

namespace
{

// The live module; a Lua state that has these functions holds it.
Touch *instance(lua_State *L)
{
	return luax_liveinstance<Touch>(L, Module::MODULE_TOUCH, "touch");
}

} // anonymous

// Numbers are refused: the id must be the pointer-sized value that getTouches pushed, turned back
// here by the reverse casts.
int64_t luax_checktouchid(lua_State *L, int idx)
{
	if (!lua_islightuserdata(L, idx))
		return luax_typerror(L, idx, "touch id");
	return (int64_t) (intptr_t) lua_touserdata(L, idx);
}

int w_getTouches(lua_State *L)
{
	const std::vector<Touch::TouchInfo> &touches = instance(L)->getTouches();

	lua_createtable(L, (int) touches.size(), 0);
	for (size_t i = 0; i < touches.size(); i++)
	{
		lua_pushlightuserdata(L, (void *) (intptr_t) touches[i].id);
		// Lua arrays start at 1, so touches[0] goes to slot 1.
		lua_rawseti(L, -2, (int) i + 1);
	}
	return 1;
}

int w_getPosition(lua_State *L)
{
	int64_t id = luax_checktouchid(L, 1);
	Touch::TouchInfo touch = {};
	// getTouch throws for an id that is not down, so the call is wrapped. The touch is copied out,
	// and the zeroed value is not pushed after a failure.
	luax_catchexcept(L, [&]() { touch = instance(L)->getTouch(id); });
	lua_pushnumber(L, touch.x);
	lua_pushnumber(L, touch.y);
	return 2;
}

int w_getPressure(lua_State *L)
{
	int64_t id = luax_checktouchid(L, 1);
	Touch::TouchInfo touch = {};
	luax_catchexcept(L, [&]() { touch = instance(L)->getTouch(id); });
	lua_pushnumber(L, touch.pressure);
	return 1;
}

static const luaL_Reg functions[] =
{
	{ "getTouches", w_getTouches },
	{ "getPosition", w_getPosition },
	{ "getPressure", w_getPressure },
	{ nullptr, nullptr }
};

} // touch
} // dido

using namespace dido;

DIDO_EXPORT int luaopen_dido_touch(lua_State *L)
{
	Module *instance = luax_instantiate(L, Module::MODULE_TOUCH, touch::Touch::create);

	WrappedModule w = {instance, "touch", TYPE_TOUCH_MODULE, touch::functions, nullptr};

	return luax_register_module(L, w);
}
