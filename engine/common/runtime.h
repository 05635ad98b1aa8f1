#pragma once

#include <climits>

#include "types.h"
#include "Object.h"
#include "Module.h"
#include "config.h"
#include "convert.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

// Exported under their plain names for scripts and libraries.
DIDO_EXPORT int luax_typerror(lua_State *L, int narg, const char *tname);
DIDO_EXPORT int luax_c_insistglobal(lua_State *L, const char *key);
DIDO_EXPORT int luax_register(lua_State *L, const char *name, const luaL_Reg *l);

namespace dido
{

class Data;
class Reference;

// The payload of the full userdata that stands for an engine object in Lua.
struct Proxy
{
	Type type;
	Object *object;
};

// What a module's Lua opener hands to luax_register_module.
struct WrappedModule
{
	Module *module;
	const char *name;
	Type type;
	const luaL_Reg *functions;
	const lua_CFunction *types;
};

enum Registry
{
	REGISTRY_MODULE_TABLE,
	REGISTRY_OBJECT_CACHE
};

// Small argument helpers.
// A Lua number as an int, truncated toward zero; out-of-range values
// saturate and NaN reads as 0, so no conversion is undefined.
inline int luax_toint(lua_Number n)
{
	return toIntSaturated(n);
}

inline int luax_checkint(lua_State *L, int idx)
{
	return luax_toint(luaL_checknumber(L, idx));
}

inline int luax_optint(lua_State *L, int idx, int def)
{
	return lua_isnoneornil(L, idx) ? def : luax_checkint(L, idx);
}

// A Lua number (or numeric string) in single precision; none or nil is def.
inline float luax_checkfloat(lua_State *L, int idx)
{
	return (float) luaL_checknumber(L, idx);
}

inline float luax_optfloat(lua_State *L, int idx, float def)
{
	return (float) luaL_optnumber(L, idx, def);
}

bool luax_toboolean(lua_State *L, int idx);
void luax_pushboolean(lua_State *L, bool b);
bool luax_optboolean(lua_State *L, int idx, bool b);
std::string luax_tostring(lua_State *L, int idx);
std::string luax_checkstring(lua_State *L, int idx);
void luax_pushstring(lua_State *L, const std::string &str);

// The longest string LuaJIT makes; pushing a longer one raises a Lua error,
// which skips whatever cleanup follows the push.
const size_t LUAX_MAX_STRING_LENGTH = 0x7FFFFF00;

// Pushes field key of the table at idx as it stands, past any metatable. The
// engine reads a game's tables (flags, settings, lists) this way: an __index
// that called back into the engine with the same table would nest C frames
// without end, which Lua's own stack limit does not see.
void luax_rawgetfield(lua_State *L, int idx, const char *key);
bool luax_boolflag(lua_State *L, int table_index, const char *key, bool defaultValue);
int luax_intflag(lua_State *L, int table_index, const char *key, int defaultValue);
int luax_assert_argc(lua_State *L, int min);
int luax_assert_argc(lua_State *L, int min, int max);
int luax_assert_function(lua_State *L, int idx);
int luax_assert_nilerror(lua_State *L, int idx);
size_t luax_objlen(lua_State *L, int idx);
// What a list may reserve from a table's length before its elements are read.
// The length is only a border: a few keys spread out by doubling give one in
// the hundreds of millions, so past this a list grows as it is read.
const size_t LUAX_MAX_RESERVE = 4096;
inline size_t luax_reservelen(size_t n)
{
	return n < LUAX_MAX_RESERVE ? n : LUAX_MAX_RESERVE;
}

// A table naming every value of an enumeration 0 to count - 1 that has a name:
// name(value, out) answers it, push(value) pushes the field's value.
template <typename E, typename Name, typename Push>
void luax_pushenumtable(lua_State *L, int count, Name name, Push push)
{
	lua_createtable(L, 0, count);
	for (int i = 0; i < count; i++)
	{
		const char *field = nullptr;
		if (!name((E) i, field))
			continue;
		push((E) i);
		lua_setfield(L, -2, field);
	}
}
void luax_printstack(lua_State *L);
// A stack index that stays valid as values are pushed (pseudo-indices unchanged).
int luax_absindex(lua_State *L, int idx);

// Lua numbers hold every integer below this (2^53) exactly.
const int64_t LUA_EXACT_LIMIT = int64_t(1) << 53;

// The result of an I/O failure: nil and the formatted message (two results).
int luax_ioError(lua_State *L, const char *fmt, ...);

// Registration.
int luax_register_module(lua_State *L, const WrappedModule &m);
int luax_register_type(lua_State *L, Type type, const char *name, ...);
void luax_gettypemetatable(lua_State *L, Type type);
void luax_setfuncs(lua_State *L, const luaL_Reg *l);
// While a list is set, luax_register_type on this thread adds each type it
// registers to it (null stops).
void luax_watchtypes(std::vector<Type> *list);

// Objects.
void luax_pushtype(lua_State *L, Type type, Object *object);
// Pushes an object fresh from new and hands its one reference to Lua.
void luax_pushnew(lua_State *L, Type type, Object *object);
void luax_rawnewtype(lua_State *L, Type type, Object *object);

// Engine proxies carry this word in the padding after their type id, so a
// foreign full userdata (an ENet host, a socket, io.stdout) is not read as a
// proxy. A metatable check would do the same at twice the cost of a method call.
const uint32_t PROXY_COOKIE = 0xD1D0C0DEu;
const size_t PROXY_COOKIE_OFFSET = offsetof(Proxy, type) + sizeof(Type);
static_assert(PROXY_COOKIE_OFFSET + sizeof(uint32_t) <= offsetof(Proxy, object), "the cookie lives in the padding");

// The engine proxy at idx, or null for anything else (a foreign userdata, or a
// proxy already collected, included). Inline and two Lua calls: every method
// call pays it.
inline Proxy *luax_toproxy(lua_State *L, int idx)
{
	char *p = (char *) lua_touserdata(L, idx);
	// A light userdata has no length, so the size test turns it away too.
	if (p == nullptr || lua_objlen(L, idx) != sizeof(Proxy))
		return nullptr;
	uint32_t cookie;
	memcpy(&cookie, p + PROXY_COOKIE_OFFSET, sizeof(cookie));
	if (cookie != PROXY_COOKIE)
		return nullptr;
	// A proxy whose collector already ran (a game's finalizer can still reach
	// it) no longer holds an object.
	return ((Proxy *) p)->object != nullptr ? (Proxy *) p : nullptr;
}
bool luax_istype(lua_State *L, int idx, Type type);
Type luax_type(lua_State *L, int idx);
Data *luax_checkdata(lua_State *L, int idx);

// Conversion through other modules.
int luax_getfunction(lua_State *L, const char *module, const char *function);
int luax_convobj(lua_State *L, int idx, const char *module, const char *function);
int luax_convobj(lua_State *L, int idxs[], int n, const char *module, const char *function);
int luax_pconvobj(lua_State *L, int idx, const char *module, const char *function);
int luax_pconvobj(lua_State *L, int idxs[], int n, const char *module, const char *function);

// Tables, globals and packages.
int luax_insist(lua_State *L, int idx, const char *key);
int luax_insistglobal(lua_State *L, const char *key);
int luax_insistdido(lua_State *L, const char *key);
int luax_getdido(lua_State *L, const char *key);
int luax_insistregistry(lua_State *L, Registry r);
int luax_getregistry(lua_State *L, Registry r);
int luax_preload(lua_State *L, lua_CFunction f, const char *name);
int luax_require(lua_State *L, const char *name);
int luax_register_searcher(lua_State *L, lua_CFunction f, int pos = -1);
int luax_table_insert(lua_State *L, int tindex, int vindex, int pos = -1);

// Embedded chunks. luax_loadembedded leaves the loaded chunk and returns 0, or
// leaves the error message and returns non-zero. luax_runembedded runs one
// with the nargs values on top as its arguments (popped), raising any error.
int luax_loadembedded(lua_State *L, const char *file, const char *chunkname);
void luax_runembedded(lua_State *L, const char *file, const char *chunkname, int nargs = 0);

lua_State *luax_insistpinnedthread(lua_State *L);
lua_State *luax_getpinnedthread(lua_State *L);

// A Reference to the value on top when it has the given Lua type, else null.
// The value is popped either way.
Reference *luax_refif(lua_State *L, int type);

// Every Lua state the engine makes: interpreter only (as on the device), and
// no search path into the system's Lua folders or the working directory.
lua_State *luax_newstate();

// Raises "<type name> expected, got ..." for argument idx.
[[noreturn]] __attribute__((cold, noinline)) void luax_wrongtype(lua_State *L, int idx, Type type);

// Every method call starts here, so the error path stays out of line and the
// check itself inlines into the caller.
template <typename T>
inline T *luax_checktype(lua_State *L, int idx, Type type)
{
	Proxy *p = luax_toproxy(L, idx);
	if (__builtin_expect(p == nullptr || !typeIsA(p->type, type), 0))
		luax_wrongtype(L, idx, type);
	return (T *) p->object;
}

template <typename T>
T *luax_totype(lua_State *L, int idx, Type type)
{
	Proxy *p = luax_toproxy(L, idx);
	if (p == nullptr || !typeIsA(p->type, type))
		return nullptr;
	return (T *) p->object;
}

template <typename T>
T *luax_getmodule(lua_State *L, Type type)
{
	const char *name = "Invalid";
	getTypeName(type, name);

	luax_insistregistry(L, REGISTRY_MODULE_TABLE);
	lua_getfield(L, -1, name);

	if (lua_type(L, -1) != LUA_TUSERDATA)
		luaL_error(L, "Tried to get nonexistant module %s.", name);

	Proxy *p = luax_toproxy(L, -1);
	if (p == nullptr || !typeIsA(p->type, type))
		luaL_error(L, "Incorrect module %s", name);

	lua_pop(L, 2);
	return (T *) p->object;
}

// The live module of a kind, for the functions of a module whose opener ran in
// this state; raises the module-lookup error when there is none.
template <typename T>
T *luax_liveinstance(lua_State *L, ModuleType kind, const char *name)
{
	T *instance = Module::getInstance<T>(kind);
	if (instance == nullptr)
		luaL_error(L, "Tried to get nonexistant module %s.", name);
	return instance;
}

// The engine's calls into a script's functions: callbacks, and module
// functions a script may have replaced. They nest up to a limit per thread;
// past it luax_pcall pops the function and its arguments and fails with the
// nesting message, and luax_call raises it.
int luax_pcall(lua_State *L, int nargs, int nresults);
void luax_call(lua_State *L, int nargs, int nresults);

// The exception guard of every wrapper: the Lua error is raised only after the
// engine exception has been handled and destroyed.
template <typename F>
void luax_catchexcept(lua_State *L, const F &func)
{
	bool failed = false;
	try
	{
		func();
	}
	catch (const std::exception &e)
	{
		lua_pushstring(L, e.what());
		failed = true;
	}
	if (failed)
		luaL_error(L, "%s", lua_tostring(L, -1));
}

// As above, with after(failed) run once func is done, before the error is
// raised (where what func used must go first); the message is raised as it
// stands, without a position.
template <typename F, typename G>
void luax_catchexcept(lua_State *L, const F &func, const G &after)
{
	bool failed = false;
	try
	{
		func();
	}
	catch (const std::exception &e)
	{
		lua_pushstring(L, e.what());
		failed = true;
	}
	after(failed);
	if (failed)
		lua_error(L);
}

// The I/O twin of luax_catchexcept: when func throws, leaves nil and the message
// and returns 2 (return it); returns 0 when func ran through.
template <typename F>
int luax_catchio(lua_State *L, const F &func)
{
	std::string message;
	try
	{
		func();
		return 0;
	}
	catch (const std::exception &e)
	{
		message = e.what();
	}
	return luax_ioError(L, "%s", message.c_str());
}

// Whether the caller runs on the process's first thread, which owns the
// window, its GL context and the system's input (mainthread.cpp).
bool isMainThread();

// A module opener's first step: the live instance of its kind (retained), or a
// new one from the module's creation point (which picks the back end). Null for
// a main-thread module opened on another thread: luax_register_module then
// registers its refusing stand-ins.
template <typename T>
Module *luax_instantiate(lua_State *L, ModuleType type, T *(*create)())
{
	Module *instance = nullptr;
	if (Module::belongsToMainThread(type) && !isMainThread())
		return instance;
	luax_catchexcept(L, [&]() { instance = Module::retainOrCreate(type, [create]() -> Module * { return create(); }); });
	return instance;
}

} // dido

