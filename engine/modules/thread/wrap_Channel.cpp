/*
 * Gives Lua the Channel type: its methods check the channel argument, convert values between Lua
 * and Variant, and call the C++ queue. The blocking ones, supply and demand, run inside
 * luax_catchexcept because a wait throws when the caller's game has restarted. performAtomic holds
 * the channel's mutex while a Lua function runs, and relies on that mutex being recursive so the
 * function can use the same channel.
 */
#include "wrap_Channel.h"

namespace dido
{
namespace thread
{

namespace
{

const char *UNCARRIABLE = "boolean, number, string, dido type, or flat table expected";

// Runs before push or supply touches the queue, so a value that cannot be carried raises its Lua
// error with nothing queued.
Variant checkMessage(lua_State *L, int idx)
{
	Variant var = Variant::fromLua(L, idx, true);
	if (var.getKind() == Variant::KIND_UNKNOWN)
		luaL_argerror(L, idx, UNCARRIABLE);
	return var;
}

int w_Channel_push(lua_State *L)
{
	Channel *c = luax_checkchannel(L, 1);
	c->push(checkMessage(L, 2));
	return 0;
}

int w_Channel_supply(lua_State *L)
{
	Channel *c = luax_checkchannel(L, 1);
	Variant var = checkMessage(L, 2);
	luax_catchexcept(L, [&]() { c->supply(var); });
	return 0;
}

// The value is pushed after the channel's lock is given back, so a Lua
// error while pushing can never leave the channel locked.
int w_Channel_pop(lua_State *L)
{
	Channel *c = luax_checkchannel(L, 1);
	Variant var;
	if (c->pop(&var))
		var.toLua(L);
	else
		lua_pushnil(L);
	return 1;
}

int w_Channel_demand(lua_State *L)
{
	Channel *c = luax_checkchannel(L, 1);
	Variant var;
	luax_catchexcept(L, [&]() { c->demand(&var); });
	var.toLua(L);
	return 1;
}

int w_Channel_peek(lua_State *L)
{
	Channel *c = luax_checkchannel(L, 1);
	Variant var;
	if (c->peek(&var))
		var.toLua(L);
	else
		lua_pushnil(L);
	return 1;
}

int w_Channel_getCount(lua_State *L)
{
	Channel *c = luax_checkchannel(L, 1);
	lua_pushinteger(L, c->getCount());
	return 1;
}

int w_Channel_clear(lua_State *L)
{
	Channel *c = luax_checkchannel(L, 1);
	c->clear();
	return 0;
}

int w_Channel_performAtomic(lua_State *L)
{
	Channel *c = luax_checkchannel(L, 1);
	// Checked before the mutex is taken, because a Lua error raised here skips the unlock below.
	luaL_checktype(L, 2, LUA_TFUNCTION);

	// func(channel, ...): the channel goes to position 3, before the extra arguments.
	lua_pushvalue(L, 1);
	lua_insert(L, 3);

	c->lockMutex();
	// The call is protected so that an error in the function returns here and the mutex is freed
	// before the error is raised again. The count leaves out the channel and the function: with
	// extra arguments a and b the stack is channel, func, channel, a, b, so 5 - 2 gives 3
	// arguments.
	int status = luax_pcall(L, lua_gettop(L) - 2, LUA_MULTRET);
	c->unlockMutex();

	if (status != 0)
		return lua_error(L);

	// The results have replaced the function and its arguments, leaving just the channel below
	// them: two results make the top 3, and 2 is returned.
	return lua_gettop(L) - 1;
}

const luaL_Reg functions[] = {
	{"push", w_Channel_push},
	{"supply", w_Channel_supply},
	{"pop", w_Channel_pop},
	{"demand", w_Channel_demand},
	{"peek", w_Channel_peek},
	{"getCount", w_Channel_getCount},
	{"clear", w_Channel_clear},
	{"performAtomic", w_Channel_performAtomic},
	{nullptr, nullptr}
};

} // anonymous

Channel *luax_checkchannel(lua_State *L, int idx)
{
	return luax_checktype<Channel>(L, idx, TYPE_CHANNEL);
}

int luaopen_channel(lua_State *L)
{
	return luax_register_type(L, TYPE_CHANNEL, "Channel", functions, nullptr);
}

} // thread
} // dido
