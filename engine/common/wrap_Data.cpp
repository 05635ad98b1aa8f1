/*
 * Lets Lua scripts read a Data object: each method checks argument 1, then returns the bytes as a
 * string, their address or their size.
 */
#include "wrap_Data.h"

namespace dido
{

namespace
{

int w_Data_getString(lua_State *L)
{
	Data *t = luax_checkdata(L, 1);
	lua_pushlstring(L, (const char *) t->getData(), t->getSize());
	return 1;
}

int w_Data_getPointer(lua_State *L)
{
	Data *t = luax_checkdata(L, 1);
	// A light userdata holds no reference, so the script must keep the Data object itself alive.
	lua_pushlightuserdata(L, t->getData());
	return 1;
}

int w_Data_getSize(lua_State *L)
{
	Data *t = luax_checkdata(L, 1);
	lua_pushnumber(L, (lua_Number) t->getSize());
	return 1;
}

} // anonymous

const luaL_Reg w_Data_functions[] = {
	{"getString", w_Data_getString},
	{"getPointer", w_Data_getPointer},
	{"getSize", w_Data_getSize},
	{nullptr, nullptr}
};

int w_Data_open(lua_State *L)
{
	return luax_register_type(L, TYPE_DATA, "Data", w_Data_functions, nullptr);
}

} // dido
