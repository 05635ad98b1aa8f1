/*
 * Gives the benchmarks a GL setup with no visible window: either a bare SDL window with a current
 * context, or a Lua state whose script opens its own window later.
 */
#include "es_window.h"
#include "common/runtime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int luaopen_dido_image(lua_State *L);
extern "C" int luaopen_dido_window(lua_State *L);
extern "C" int luaopen_dido_graphics(lua_State *L);
extern "C" int luaopen_dido_font(lua_State *L);
extern "C" int luaopen_dido_event(lua_State *L);

namespace dido
{
namespace bench
{

SDL_Window *openESWindow(int w, int h)
{
	// The final 0 keeps a driver already set in the environment. SDL reads the variable when video
	// starts, so this comes first.
	setenv("SDL_VIDEODRIVER", "offscreen", 0);
	SDL_InitSubSystem(SDL_INIT_VIDEO);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
	SDL_Window *window = SDL_CreateWindow("bench", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
	if (window == nullptr || SDL_GL_CreateContext(window) == nullptr)
	{
		fprintf(stderr, "no GL context: %s\n", SDL_GetError());
		exit(1);
	}
	return window;
}

bool desktopGL()
{
	// The match is exact: unset, empty or "Desktop" all mean ES.
	const char *gl = getenv("DIDO_BENCH_GL");
	return gl != nullptr && strcmp(gl, "desktop") == 0;
}

lua_State *openGraphicsState()
{
	setenv("SDL_VIDEODRIVER", "offscreen", 0);
	// The window asks for desktop GL first unless told to prefer ES.
	setenv("DIDO_GRAPHICS_USE_OPENGLES", desktopGL() ? "0" : "1", 1);
	lua_State *L = luax_newstate();
	luax_insistpinnedthread(L);
	lua_newtable(L);
	lua_setglobal(L, "dido");
	for (lua_CFunction open : {luaopen_dido_event, luaopen_dido_image, luaopen_dido_font, luaopen_dido_window,
			 luaopen_dido_graphics})
	{
		// The opener's return values are dropped, so scripts reach the modules through the `dido`
		// global.
		lua_pushcfunction(L, open);
		lua_call(L, 0, 0);
	}
	return L;
}

} // bench
} // dido
