// The binding layer's costs beside the bare Lua C API doing the same work.
#include "common/runtime.h"
#include "common/Variant.h"

#include <benchmark/benchmark.h>

using namespace dido;

namespace
{

class Thing : public Object
{
public:
	int value = 7;
};

const luaL_Reg none[] = {{nullptr, nullptr}};

int w_Thing_getValue(lua_State *L)
{
	Thing *t = luax_checktype<Thing>(L, 1, TYPE_QUAD);
	lua_pushinteger(L, t->value);
	return 1;
}

const luaL_Reg thingFunctions[] = {{"getValue", w_Thing_getValue}, {nullptr, nullptr}};

int bare_constant(lua_State *L)
{
	lua_pushinteger(L, 7);
	return 1;
}

lua_State *newState()
{
	lua_State *L = luax_newstate();
	luax_insistpinnedthread(L);
	luax_register_type(L, TYPE_QUAD, "Quad", thingFunctions, nullptr);
	return L;
}

void runLoop(benchmark::State &state, lua_State *L, const char *code)
{
	luaL_loadstring(L, code);
	int fn = luaL_ref(L, LUA_REGISTRYINDEX);
	const int calls = 100000;
	for (auto _ : state)
	{
		lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
		lua_pushinteger(L, calls);
		lua_call(L, 1, 0);
	}
	state.SetItemsProcessed(state.iterations() * calls);
}

void BM_MethodThroughCheckType(benchmark::State &state)
{
	lua_State *L = newState();
	Thing *t = new Thing();
	luax_pushtype(L, TYPE_QUAD, t);
	t->release();
	lua_setglobal(L, "thing");
	runLoop(state, L, "local n = ... local o = thing for i = 1, n do o:getValue() end");
	lua_close(L);
}
BENCHMARK(BM_MethodThroughCheckType);

void BM_BareCFunction(benchmark::State &state)
{
	lua_State *L = newState();
	lua_newtable(L);
	lua_pushcfunction(L, bare_constant);
	lua_setfield(L, -2, "getValue");
	lua_setglobal(L, "thing");
	runLoop(state, L, "local n = ... local o = thing for i = 1, n do o:getValue() end");
	lua_close(L);
}
BENCHMARK(BM_BareCFunction);

void BM_PushCachedProxy(benchmark::State &state)
{
	lua_State *L = newState();
	Thing *t = new Thing();
	luax_pushtype(L, TYPE_QUAD, t);
	for (auto _ : state)
	{
		luax_pushtype(L, TYPE_QUAD, t);
		lua_pop(L, 1);
	}
	lua_close(L);
	t->release();
}
BENCHMARK(BM_PushCachedProxy);

void BM_PushNewProxy(benchmark::State &state)
{
	lua_State *L = newState();
	int n = 0;
	for (auto _ : state)
	{
		Thing *t = new Thing();
		luax_pushtype(L, TYPE_QUAD, t);
		t->release();
		lua_pop(L, 1);
		if (++n % 1000 == 0)
			lua_gc(L, LUA_GCSTEP, 0);
	}
	lua_close(L);
}
BENCHMARK(BM_PushNewProxy);

// A plain full userdata with a metatable: the least a binding can do per push.
void BM_BareNewUserdata(benchmark::State &state)
{
	lua_State *L = newState();
	luaL_newmetatable(L, "bare");
	lua_pop(L, 1);
	int n = 0;
	for (auto _ : state)
	{
		void **p = (void **) lua_newuserdata(L, sizeof(void *) * 2);
		p[0] = nullptr;
		luaL_getmetatable(L, "bare");
		lua_setmetatable(L, -2);
		lua_pop(L, 1);
		if (++n % 1000 == 0)
			lua_gc(L, LUA_GCSTEP, 0);
	}
	lua_close(L);
}
BENCHMARK(BM_BareNewUserdata);

const char *SMALL_TABLE = "return {1, 2, 3, x = 'y', name = 'a string of some length', flag = true}";

void BM_VariantSmallTable(benchmark::State &state)
{
	lua_State *L = newState();
	luaL_dostring(L, SMALL_TABLE);
	for (auto _ : state)
	{
		Variant v = Variant::fromLua(L, -1, true);
		v.toLua(L);
		lua_pop(L, 1);
	}
	lua_close(L);
}
BENCHMARK(BM_VariantSmallTable);

// The same copy done by hand with the Lua API between two tables.
void BM_BareTableCopy(benchmark::State &state)
{
	lua_State *L = newState();
	luaL_dostring(L, SMALL_TABLE);
	int src = lua_gettop(L);
	for (auto _ : state)
	{
		lua_createtable(L, 0, 6);
		lua_pushnil(L);
		while (lua_next(L, src))
		{
			lua_pushvalue(L, -2);
			lua_insert(L, -2);
			lua_settable(L, -4);
		}
		lua_pop(L, 1);
	}
	lua_close(L);
}
BENCHMARK(BM_BareTableCopy);

} // anonymous
