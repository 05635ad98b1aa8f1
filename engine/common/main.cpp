#include "runtime.h"
#include "wrap_Data.h"

#include <cstdio>
#include <string>

using namespace dido;

// Until the boot sequence lands, the executable runs a game folder's main.lua directly.
DIDO_EXPORT int dido_main(int argc, char **argv)
{
	if (argc < 2)
	{
		fprintf(stderr, "usage: dido <game folder>\n");
		return 1;
	}

	lua_State *L = luax_newstate();
	luax_insistpinnedthread(L);
	w_Data_open(L);

	std::string dir = argv[1];
	lua_getglobal(L, "package");
	lua_pushstring(L, (dir + "/?.lua;" + dir + "/?/init.lua").c_str());
	lua_setfield(L, -2, "path");
	lua_pop(L, 1);

	int status = luaL_dofile(L, (dir + "/main.lua").c_str());
	if (status != 0)
		fprintf(stderr, "Error: %s\n", lua_tostring(L, -1));
	lua_close(L);
	return status == 0 ? 0 : 1;
}
