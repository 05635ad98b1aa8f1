#include "runtime.h"
#include "config.h"
#include "zv-ios/common/bundle.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int luaopen_dido(lua_State *L);
DIDO_EXPORT const char *dido_version();

using namespace dido;

namespace
{

// How long a restart waits for the ended game's threads; one that computes
// for longer goes on beside the next cycle (whose events it cannot reach).
const int CYCLE_THREADS_WAIT_MS = 1000;

// A boot that fails at once (an error its screen could not show, a broken
// boot) is booted again after a pause, longer for each such boot in a row:
// never a busy loop of boots.
const Uint32 QUICK_FAILURE_MS = 1000;
const Uint32 MAX_PAUSE_MS = 8000;

// What the boot script raised, as text. A game can replace the globals the boot
// script protects itself with, so the value need not be a string.
std::string errorText(lua_State *L)
{
	if (lua_isstring(L, -1))
		return lua_tostring(L, -1);
	return std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
}

void buildArgTable(lua_State *L, int argc, char **argv)
{
	lua_newtable(L);

	if (argc > 0)
	{
		lua_pushstring(L, argv[0]);
		lua_rawseti(L, -2, -2);
	}
	lua_pushstring(L, "embedded boot.lua");
	lua_rawseti(L, -2, -1);

	int index = 1;
	bool fused = false;
	std::string game = zvGetDidoInResources(fused);
	if (!game.empty())
	{
		lua_pushstring(L, game.c_str());
		lua_rawseti(L, -2, index++);
		if (fused)
		{
			lua_pushstring(L, "--fused");
			lua_rawseti(L, -2, index++);
		}
	}

	for (int i = 1; i < argc; i++)
	{
		lua_pushstring(L, argv[i]);
		lua_rawseti(L, -2, index++);
	}

	lua_setglobal(L, "arg");
}

// One boot cycle: a fresh state runs the boot chunk's root function. False
// when the cycle failed: an error, or a boot that could not run.
bool bootCycle(int argc, char **argv)
{
	bool failed = true;
	Module::beginBootCycle();

	lua_State *L = luax_newstate();
	if (L == nullptr)
	{
		fprintf(stderr, "Could not create a Lua state.\n");
		return false;
	}

	luax_preload(L, luaopen_dido, "dido");
	buildArgTable(L, argc, argv);

	lua_getglobal(L, "require");
	lua_pushstring(L, "dido");
	if (lua_pcall(L, 1, 1, 0) == 0)
	{
		lua_pushboolean(L, 1);
		lua_setfield(L, -2, "_exe");
		lua_pop(L, 1);

		lua_getglobal(L, "require");
		lua_pushstring(L, "dido.boot");
		if (lua_pcall(L, 1, 1, 0) == 0 && lua_isfunction(L, -1))
		{
			if (lua_pcall(L, 0, 1, 0) != 0)
				fprintf(stderr, "%s\n", errorText(L).c_str());
			else
				failed = lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) != 0;
		}
		else
			fprintf(stderr, "Could not start the boot script: %s\n", errorText(L).c_str());
	}
	else
		fprintf(stderr, "%s\n", errorText(L).c_str());

	lua_close(L);

	// The game's threads end with its cycle: the next one starts clean.
	Module::endBootCycle(CYCLE_THREADS_WAIT_MS);
	return !failed;
}

} // anonymous

namespace dido
{

// The executable and the engine library must be the same version.
bool checkVersion(const char *binary, const char *library)
{
	if (strcmp(binary, library) == 0)
		return true;
	printf("Version mismatch detected!\nDIDO binary is version %s\nDIDO library is version %s\n", binary, library);
	return false;
}

} // dido

// The engine's main function: the platform layer calls it once the application
// has launched. Quitting a game boots it again; only a version mismatch returns.
DIDO_EXPORT int dido_main(int argc, char **argv)
{
	if (!checkVersion(DIDO_VERSION_STRING, dido_version()))
		return 1;

	// A test setting: the number of boot cycles to run before returning.
	const char *limit = getenv("DIDO_MAX_BOOT_CYCLES");
	long cycles = limit != nullptr ? strtol(limit, nullptr, 10) : 0;

	Uint32 pause = 0;
	for (long n = 0; cycles <= 0 || n < cycles; n++)
	{
		Uint32 started = SDL_GetTicks();
		bool ok = bootCycle(argc, argv);
		Uint32 took = SDL_GetTicks() - started;
		if (ok || took >= QUICK_FAILURE_MS)
		{
			pause = 0;
			continue;
		}
		pause = pause == 0 ? QUICK_FAILURE_MS : std::min(pause * 2, MAX_PAUSE_MS);
		if (cycles <= 0 || n + 1 < cycles)
		{
			fprintf(stderr, "The game failed as it started; it starts again in %u s.\n", (unsigned) (pause / 1000));
			SDL_Delay(pause - std::min(took, pause));
		}
	}

	return 0;
}
