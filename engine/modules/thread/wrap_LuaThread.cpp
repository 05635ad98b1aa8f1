#include "wrap_LuaThread.h"

namespace dido
{
namespace thread
{

namespace
{

int w_Thread_start(lua_State *L)
{
	LuaThread *t = luax_checkthread(L, 1);

	std::vector<Variant> args;
	int top = lua_gettop(L);
	for (int i = 2; i <= top; i++)
	{
		args.push_back(Variant::fromLua(L, i, true));
		if (args.back().getKind() == Variant::KIND_UNKNOWN)
		{
			args.clear();
			return luaL_argerror(L, i, "boolean, number, string, dido type, or flat table expected");
		}
	}

	luax_pushboolean(L, t->start(args));
	return 1;
}

// A thread that waits on itself returns at once: the primitive checks the
// calling OS thread, and nothing here holds a lock across the wait.
int w_Thread_wait(lua_State *L)
{
	LuaThread *t = luax_checkthread(L, 1);
	t->wait();
	return 0;
}

int w_Thread_getError(lua_State *L)
{
	LuaThread *t = luax_checkthread(L, 1);
	std::string err = t->getError();
	if (err.empty())
		lua_pushnil(L);
	else
		luax_pushstring(L, err);
	return 1;
}

int w_Thread_isRunning(lua_State *L)
{
	LuaThread *t = luax_checkthread(L, 1);
	luax_pushboolean(L, t->isRunning());
	return 1;
}

const luaL_Reg functions[] = {
	{"start", w_Thread_start},
	{"wait", w_Thread_wait},
	{"getError", w_Thread_getError},
	{"isRunning", w_Thread_isRunning},
	{nullptr, nullptr}
};

} // anonymous

LuaThread *luax_checkthread(lua_State *L, int idx)
{
	return luax_checktype<LuaThread>(L, idx, TYPE_THREAD);
}

int luaopen_thread(lua_State *L)
{
	return luax_register_type(L, TYPE_THREAD, "Thread", functions, nullptr);
}

} // thread
} // dido
