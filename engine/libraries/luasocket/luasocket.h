#pragma once

#include <cstddef>

struct lua_State;

namespace dido
{
namespace luasocket
{

// Registers LuaSocket's native and Lua modules as package preloads.
int __open(lua_State *L);

int __open_luasocket_socket(lua_State *L);
int __open_luasocket_ftp(lua_State *L);
int __open_luasocket_http(lua_State *L);
int __open_luasocket_ltn12(lua_State *L);
int __open_luasocket_mime(lua_State *L);
int __open_luasocket_smtp(lua_State *L);
int __open_luasocket_tp(lua_State *L);
int __open_luasocket_url(lua_State *L);
int __open_luasocket_headers(lua_State *L);

} // luasocket
} // dido
