// dido.keyboard.isDown and dido.mouse.getPosition called from Lua beside the
// same SDL reads from C: what a script pays per input query.
#include "compare.h"
#include "common/runtime.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int luaopen_dido_keyboard(lua_State *L);
extern "C" int luaopen_dido_mouse(lua_State *L);

using namespace dido;

namespace
{

const int CALLS = 1000000;

void check(lua_State *L, int status)
{
	if (status != 0)
		throw bench::Failure(lua_tostring(L, -1));
}

// SDL's video (and with it the keyboard and mouse state) as a game has it.
void initVideo()
{
	static bool done = false;
	if (!done)
	{
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		SDL_InitSubSystem(SDL_INIT_VIDEO);
		done = true;
	}
}

// Runs the loop, which returns what its last call answered as text.
double runLua(const char *loop, std::string &result)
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
	double t = bench::cpuTimeOf([&] { check(L, lua_pcall(L, 0, 1, 0)); });
	result = lua_tostring(L, -1);
	lua_close(L);
	return t;
}

volatile int sink;

std::string text(double a, double b)
{
	char buf[64];
	snprintf(buf, sizeof(buf), "%.17g,%.17g", a, b);
	return buf;
}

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
	initVideo();
	std::string engine, raw;
	bench::compare(state, calls("keyboard.isDown(\"a\")"),
		[&] { return runLua("local d, r = dido.keyboard.isDown for i = 1, 1000000 do r = d('a') end return tostring(r)", engine); },
		[&] {
			double t = bench::cpuTimeOf([] {
				for (int i = 0; i < CALLS; i++)
				{
					const Uint8 *keys = SDL_GetKeyboardState(nullptr);
					sink = keys[SDL_GetScancodeFromKey(SDLK_a)];
				}
			});
			raw = sink ? "true" : "false";
			return t;
		},
		[&] { return bench::same("last answer", engine, raw); });
}
DIDO_FIGURE(BM_KeyboardIsDown);

void BM_MouseGetPosition(benchmark::State &state)
{
	initVideo();
	std::string engine, raw;
	bench::compare(state, calls("mouse.getPosition()"),
		[&] {
			return runLua("local g, x, y = dido.mouse.getPosition for i = 1, 1000000 do x, y = g() end "
				"return string.format('%.17g,%.17g', x, y)", engine);
		},
		[&] {
			int x = 0, y = 0;
			double t = bench::cpuTimeOf([&] {
				for (int i = 0; i < CALLS; i++)
				{
					SDL_GetMouseState(&x, &y);
					sink = x + y;
				}
			});
			raw = text(x, y);
			return t;
		},
		[&] { return bench::same("last position", engine, raw); });
}
DIDO_FIGURE(BM_MouseGetPosition);

} // anonymous
