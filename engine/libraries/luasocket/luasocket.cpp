#include "luasocket.h"
#include "common/runtime.h"
#include "common/scripts.h"

#include <cstring>
#include <string>

extern "C" int luaopen_socket_core(lua_State *L);
extern "C" int luaopen_mime_core(lua_State *L);

namespace dido
{
namespace luasocket
{

namespace
{

// Pushes the global of a dotted module name ("socket.http" is socket.http),
// or nil when any step of the way is missing.
void pushGlobal(lua_State *L, const char *dotted)
{
	lua_pushvalue(L, LUA_GLOBALSINDEX);
	const char *part = dotted;
	while (true)
	{
		const char *dot = strchr(part, '.');
		std::string key = dot != nullptr ? std::string(part, dot - part) : std::string(part);
		if (!lua_istable(L, -1))
		{
			lua_pop(L, 1);
			lua_pushnil(L);
			return;
		}
		lua_getfield(L, -1, key.c_str());
		lua_remove(L, -2);
		if (dot == nullptr)
			return;
		part = dot + 1;
	}
}

// This LuaSocket's chunks return their module table instead of setting a
// global, so the chunk's result is the module; the global is the fallback.
int openChunk(lua_State *L, const char *chunkname, const char *modname)
{
	const EmbeddedScript *source = findEmbeddedScript(chunkname, luasocketScripts);

	if (source != nullptr && luaL_loadbuffer(L, source->data, source->size, chunkname) == 0)
	{
		lua_call(L, 0, 1);
		if (!lua_isnil(L, -1))
			return 1;
		lua_pop(L, 1);
	}

	pushGlobal(L, modname);
	return 1;
}

} // anonymous

int __open_luasocket_socket(lua_State *L)
{
	return openChunk(L, "socket.lua", "socket");
}

int __open_luasocket_ftp(lua_State *L)
{
	return openChunk(L, "ftp.lua", "socket.ftp");
}

int __open_luasocket_http(lua_State *L)
{
	return openChunk(L, "http.lua", "socket.http");
}

int __open_luasocket_ltn12(lua_State *L)
{
	return openChunk(L, "ltn12.lua", "ltn12");
}

int __open_luasocket_mime(lua_State *L)
{
	return openChunk(L, "mime.lua", "mime");
}

int __open_luasocket_smtp(lua_State *L)
{
	return openChunk(L, "smtp.lua", "socket.smtp");
}

int __open_luasocket_tp(lua_State *L)
{
	return openChunk(L, "tp.lua", "socket.tp");
}

int __open_luasocket_url(lua_State *L)
{
	return openChunk(L, "url.lua", "socket.url");
}

// Required by socket.http in this LuaSocket.
int __open_luasocket_headers(lua_State *L)
{
	return openChunk(L, "headers.lua", "socket.headers");
}

int __open(lua_State *L)
{
	luax_preload(L, luaopen_socket_core, "socket.core");
	luax_preload(L, luaopen_mime_core, "mime.core");
	luax_preload(L, __open_luasocket_socket, "socket");
	luax_preload(L, __open_luasocket_ftp, "socket.ftp");
	luax_preload(L, __open_luasocket_http, "socket.http");
	luax_preload(L, __open_luasocket_ltn12, "ltn12");
	luax_preload(L, __open_luasocket_mime, "mime");
	luax_preload(L, __open_luasocket_smtp, "socket.smtp");
	luax_preload(L, __open_luasocket_tp, "socket.tp");
	luax_preload(L, __open_luasocket_url, "socket.url");
	luax_preload(L, __open_luasocket_headers, "socket.headers");
	return 0;
}

} // luasocket
} // dido
