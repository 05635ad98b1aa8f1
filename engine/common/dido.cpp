// The root module `dido`: version fields, package preloads of every engine
// module, and the embedded boot and no-game chunks.
#include "runtime.h"
#include "wrap_Data.h"
#include "config.h"
#include "gamma.h"
#include "libraries/enet/lua-enet.h"
#include "libraries/luasocket/luasocket.h"
#include "libraries/luautf8/luautf8.h"
#include "modules/graphics/ContextVersion.h"
#include "modules/window/Window.h"

#include <SDL.h>

#include <cstring>

// The included list expands to whatever DIDO_MODULE means at that moment: here it declares each
// module's opener, and in luaopen_dido it preloads them, so one entry serves both.
#define DIDO_MODULE(name, NAME, threads) extern "C" int luaopen_dido_##name(lua_State *L);
#include "modules/modules.h"
#undef DIDO_MODULE

using namespace dido;

// dido_main compares this with the version string compiled into its own file and refuses to boot
// when they differ.
DIDO_EXPORT const char *dido_version()
{
	return DIDO_VERSION_STRING;
}

DIDO_EXPORT const char *dido_codename()
{
	return DIDO_VERSION_CODENAME;
}

namespace
{

// The closing nullptr ends both loops that walk this list, so it must stay last.
const char *VERSION_COMPAT[] = {"0.10.2", "0.10.1", "0.10.0", nullptr};

int w__setAccelerometerAsJoystick(lua_State *L)
{
	SDL_SetHint("SDL_ACCELEROMETER_AS_JOYSTICK", lua_toboolean(L, 1) ? "1" : "0");
	return 0;
}

int w__setGammaCorrect(lua_State *L)
{
	graphics::setGammaCorrect(lua_toboolean(L, 1) != 0);
	return 0;
}

int w_getVersion(lua_State *L)
{
	lua_pushinteger(L, DIDO_VERSION_MAJOR);
	lua_pushinteger(L, DIDO_VERSION_MINOR);
	lua_pushinteger(L, DIDO_VERSION_REVISION);
	lua_pushstring(L, DIDO_VERSION_CODENAME);
	return 4;
}

// Takes one string, or three numbers that are joined with dots: 0, 10, 1 becomes "0.10.1", which
// is listed. The match is exact, so "0.10" gives false.
int w_isVersionCompatible(lua_State *L)
{
	std::string version;
	if (lua_type(L, 1) == LUA_TSTRING)
	{
		size_t len = 0;
		const char *s = lua_tolstring(L, 1, &len);
		version.assign(s, len);
	}
	else
	{
		for (int i = 1; i <= 3; i++)
		{
			lua_Number n = luaL_checknumber(L, i);
			// No version has a part outside an int (NaN included); the cast would be undefined.
			if (!(n > -2147483649.0 && n < 2147483648.0))
			{
				lua_pushboolean(L, 0);
				return 1;
			}
			// The cast drops any fraction, so 10.9 counts as 10.
			version += (i > 1 ? "." : "") + std::to_string((int) n);
		}
	}

	for (int i = 0; VERSION_COMPAT[i] != nullptr; i++)
	{
		if (version == VERSION_COMPAT[i])
		{
			lua_pushboolean(L, 1);
			return 1;
		}
	}
	lua_pushboolean(L, 0);
	return 1;
}

// Runs an embedded chunk and returns its result; a load failure returns the message.
int openEmbedded(lua_State *L, const char *file)
{
	if (luax_loadembedded(L, file, file) == 0)
		lua_call(L, 0, 1);
	// One value is on top either way. After a failed load it is a string, which bootCycle tells
	// from the boot function; an error raised while the chunk runs goes on to the caller.
	return 1;
}

} // anonymous

extern "C" int luaopen_dido_boot(lua_State *L)
{
	return openEmbedded(L, "boot.lua");
}

extern "C" int luaopen_dido_nogame(lua_State *L)
{
	return openEmbedded(L, "nogame.lua");
}

// Fills the global dido table and returns it to require. Each lua_setfield pops the value pushed
// before it, which brings the table back to the top for the next field.
extern "C" int luaopen_dido(lua_State *L)
{
	// Keeps this Lua thread in the registry unless an earlier call already pinned one.
	luax_insistpinnedthread(L);
	// The window knows a context's version from the GL back end; set once,
	// by the first state opened (every thread's opens this too).
	static const bool contextChecked = (window::Window::contextCheck = graphics::opengl::checkContextVersion) != nullptr;
	(void) contextChecked;

	// A dido table that already exists is reused, with its fields kept.
	luax_insistglobal(L, "dido");

	lua_pushstring(L, DIDO_VERSION_STRING);
	lua_setfield(L, -2, "_version");
	lua_pushnumber(L, DIDO_VERSION_MAJOR);
	lua_setfield(L, -2, "_version_major");
	lua_pushnumber(L, DIDO_VERSION_MINOR);
	lua_setfield(L, -2, "_version_minor");
	lua_pushnumber(L, DIDO_VERSION_REVISION);
	lua_setfield(L, -2, "_version_revision");
	lua_pushstring(L, DIDO_VERSION_CODENAME);
	lua_setfield(L, -2, "_version_codename");

	lua_pushcfunction(L, w__setAccelerometerAsJoystick);
	lua_setfield(L, -2, "_setAccelerometerAsJoystick");
	lua_pushcfunction(L, w__setGammaCorrect);
	lua_setfield(L, -2, "_setGammaCorrect");

	lua_newtable(L);
	for (int i = 0; VERSION_COMPAT[i] != nullptr; i++)
	{
		// Lua sequences start at 1, hence i + 1.
		lua_pushstring(L, VERSION_COMPAT[i]);
		lua_rawseti(L, -2, i + 1);
	}
	lua_setfield(L, -2, "_version_compat");

	lua_pushcfunction(L, w_getVersion);
	lua_setfield(L, -2, "getVersion");
	lua_pushcfunction(L, w_isVersionCompatible);
	lua_setfield(L, -2, "isVersionCompatible");

	lua_pushstring(L, "iOS");
	lua_setfield(L, -2, "_os");

// Preloading only stores the opener; it runs when a script first requires the name.
#define DIDO_MODULE(name, NAME, threads) luax_preload(L, luaopen_dido_##name, "dido." #name);
#include "modules/modules.h"
#undef DIDO_MODULE
	luax_preload(L, luaopen_dido_nogame, "dido.nogame");
	// bootCycle must require dido before dido.boot, because this entry is what lets the second
	// name be found.
	luax_preload(L, luaopen_dido_boot, "dido.boot");

	w_Data_open(L);

	luasocket::__open(L);
	luax_preload(L, luaopen_enet, "enet");
	luax_preload(L, luaopen_luautf8, "utf8");

	return 1;
}
