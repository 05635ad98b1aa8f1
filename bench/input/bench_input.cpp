// dido.keyboard.isDown and dido.mouse.getPosition called from Lua beside the
// same SDL reads from C: what a script pays per input query.
#include "compare.h"
#include "common/runtime.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

extern "C" int luaopen_dido_keyboard(lua_State *L);
extern "C" int luaopen_dido_mouse(lua_State *L);

using namespace dido;

namespace
{

const int CALLS = 1000000;

void check(lua_State *L, int status)
{
	if (status != 0)
	{
		fprintf(stderr, "%s\n", lua_tostring(L, -1));
		abort();
	}
}

double runLua(const char *loop)
{
	lua_State *L = luax_newstate();
	luax_insistpinnedthread(L);
	lua_newtable(L);
	lua_setglobal(L, "dido");
	lua_pushcfunction(L, luaopen_dido_keyboard);
	lua_call(L, 0, 0);
	lua_pushcfunction(L, luaopen_dido_mouse);
	lua_call(L, 0, 0);
	check(L, luaL_loadstring(L, loop));
	double t = bench::cpuTimeOf([&] { check(L, lua_pcall(L, 0, 0, 0)); });
	lua_close(L);
	return t;
}

volatile int sink;

bench::Figure calls(const char *name)
{
	bench::Figure f;
	f.name = name;
	f.items = CALLS;
	f.unit = "call";
	// One Lua-to-C call against an inlined C read: shown for what it costs.
	f.goal = 0;
	return f;
}

void BM_KeyboardIsDown(benchmark::State &state)
{
	bench::compare(state, calls("keyboard.isDown(\"a\")"),
		[] { return runLua("local d = dido.keyboard.isDown for i = 1, 1000000 do d('a') end"); },
		[] {
			return bench::cpuTimeOf([] {
				for (int i = 0; i < CALLS; i++)
				{
					const Uint8 *keys = SDL_GetKeyboardState(nullptr);
					sink = keys[SDL_GetScancodeFromKey(SDLK_a)];
				}
			});
		});
}
DIDO_FIGURE(BM_KeyboardIsDown);

void BM_MouseGetPosition(benchmark::State &state)
{
	bench::compare(state, calls("mouse.getPosition()"),
		[] { return runLua("local g = dido.mouse.getPosition for i = 1, 1000000 do local x, y = g() end"); },
		[] {
			return bench::cpuTimeOf([] {
				for (int i = 0; i < CALLS; i++)
				{
					int x, y;
					SDL_GetMouseState(&x, &y);
					sink = x + y;
				}
			});
		});
}
DIDO_FIGURE(BM_MouseGetPosition);

} // anonymous
