#include "mainthread.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace dido
{

namespace
{

// Set while the process starts, before any other thread exists.
const std::thread::id mainThread = std::this_thread::get_id();

int w_refuse(lua_State *L)
{
	return luaL_error(L, "%s can only be called from the main thread", lua_tostring(L, lua_upvalueindex(1)));
}

void pushRefusal(lua_State *L, const std::string &name)
{
	lua_pushstring(L, name.c_str());
	lua_pushcclosure(L, w_refuse, 1);
}

// What every type has touches nothing of the module (and the collector must
// keep releasing): it stays.
bool isBaseMethod(const char *name)
{
	return strncmp(name, "__", 2) == 0 || strcmp(name, "type") == 0 || strcmp(name, "typeOf") == 0;
}

// Every other function of the metatable at idx is refused.
void refuseMethods(lua_State *L, int idx, const char *typeName)
{
	idx = luax_absindex(L, idx);
	std::vector<std::string> names;
	lua_pushnil(L);
	while (lua_next(L, idx) != 0)
	{
		if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1) && !isBaseMethod(lua_tostring(L, -2)))
			names.push_back(lua_tostring(L, -2));
		lua_pop(L, 1);
	}
	for (const std::string &name : names)
	{
		pushRefusal(L, std::string(typeName) + ":" + name);
		lua_setfield(L, idx, name.c_str());
	}
}

} // anonymous

bool isMainThread()
{
	return std::this_thread::get_id() == mainThread;
}

int luax_register_mainonly(lua_State *L, const WrappedModule &m)
{
	luax_insistglobal(L, "dido");

	lua_newtable(L);
	const std::string prefix = std::string("dido.") + m.name + ".";
	for (const luaL_Reg *f = m.functions; f != nullptr && f->name != nullptr; f++)
	{
		pushRefusal(L, prefix + f->name);
		lua_setfield(L, -2, f->name);
	}

	// The types are registered as on the main thread, so objects that come
	// through channels find their metatables, and then refused.
	std::vector<Type> types;
	luax_watchtypes(&types);
	for (const lua_CFunction *t = m.types; t != nullptr && *t != nullptr; t++)
		(*t)(L);
	luax_watchtypes(nullptr);
	for (Type type : types)
	{
		const char *name = nullptr;
		getTypeName(type, name);
		luax_gettypemetatable(L, type);
		if (lua_istable(L, -1))
			refuseMethods(L, -1, name);
		lua_pop(L, 1);
	}

	lua_pushvalue(L, -1);
	lua_setfield(L, -3, m.name);
	lua_remove(L, -2);
	return 1;
}

void luax_mainonly(lua_State *L, const char *module, const char *const *names)
{
	if (isMainThread())
		return;
	for (; *names != nullptr; names++)
	{
		pushRefusal(L, std::string("dido.") + module + "." + *names);
		lua_setfield(L, -2, *names);
	}
}

} // dido
