#include "runtime.h"
#include "Data.h"
#include "Reference.h"
#include "mainthread.h"
#include "StrongRef.h"
#include "scripts.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dido
{

namespace
{

Proxy *newUserdataProxy(lua_State *L, Type type, Object *object)
{
	Proxy *p = (Proxy *) lua_newuserdata(L, sizeof(Proxy));
	p->type = type;
	p->object = object;
	memcpy((char *) p + PROXY_COOKIE_OFFSET, &PROXY_COOKIE, sizeof(PROXY_COOKIE));
	return p;
}

const char *OBJECT_CACHE = "_didoobjects";
const char *MAIN_THREAD = "_dido_mainthread";

const char *typeNameOr(Type type, const char *fallback)
{
	const char *name = fallback;
	getTypeName(type, name);
	return name;
}

int w__gc(lua_State *L)
{
	Proxy *p = luax_toproxy(L, 1);
	if (p != nullptr)
	{
		p->object->release();
		p->object = nullptr;
	}
	return 0;
}

int w__eq(lua_State *L)
{
	Proxy *a = luax_toproxy(L, 1);
	Proxy *b = luax_toproxy(L, 2);
	lua_pushboolean(L, a != nullptr && b != nullptr && a->object == b->object);
	return 1;
}

int w__tostring(lua_State *L)
{
	Proxy *p = luax_toproxy(L, 1);
	const char *name = lua_tostring(L, lua_upvalueindex(1));
	lua_pushfstring(L, "%s: %p", name, p != nullptr ? (void *) p->object : nullptr);
	return 1;
}

int w__type(lua_State *L)
{
	lua_pushvalue(L, lua_upvalueindex(1));
	return 1;
}

int w__typeOf(lua_State *L)
{
	Proxy *p = luax_toproxy(L, 1);
	const char *name = luaL_checkstring(L, 2);
	Type t = TYPE_INVALID;
	getTypeName(name, t);
	lua_pushboolean(L, p != nullptr && typeIsA(p->type, t));
	return 1;
}

// The metatable every proxy needs whether or not its type registered methods
// in this state: without a collector the proxy's reference would leak.
void setBaseMetamethods(lua_State *L, int mt, const char *typeName)
{
	lua_pushcfunction(L, w__gc);
	lua_setfield(L, mt, "__gc");
	lua_pushcfunction(L, w__eq);
	lua_setfield(L, mt, "__eq");
	lua_pushstring(L, typeName);
	lua_pushcclosure(L, w__tostring, 1);
	lua_setfield(L, mt, "__tostring");
}

// Integer registry slots that every state the engine makes claims first, in
// order: a marker saying they are the engine's, the object cache, then each
// type's metatable (which, once made, stays the table its name holds). What
// a new proxy reads is found by array index, without hashing a key; a state
// made elsewhere has no marker and finds both by name.
enum
{
	SLOT_MARKER = 1,
	SLOT_CACHE,
	SLOT_METATABLES,
	SLOT_END = SLOT_METATABLES + TYPE_COUNT
};

const char slotMarker = 0;

void claimSlots(lua_State *L)
{
	for (int slot = SLOT_MARKER; slot < SLOT_END; slot++)
	{
		lua_pushboolean(L, 0);
		// Someone took a reference first: the state goes without slots.
		if (luaL_ref(L, LUA_REGISTRYINDEX) != slot)
			return;
	}
	lua_pushlightuserdata(L, (void *) &slotMarker);
	lua_rawseti(L, LUA_REGISTRYINDEX, SLOT_MARKER);
}

bool hasSlots(lua_State *L)
{
	lua_rawgeti(L, LUA_REGISTRYINDEX, SLOT_MARKER);
	bool ours = lua_touserdata(L, -1) == &slotMarker;
	lua_pop(L, 1);
	return ours;
}

// Pushes the type's metatable, made (with the collector every proxy needs)
// when the state has none under its name yet.
void pushProxyMetatable(lua_State *L, Type type, bool slots)
{
	bool keyed = slots && type < TYPE_COUNT;
	if (keyed)
	{
		lua_rawgeti(L, LUA_REGISTRYINDEX, SLOT_METATABLES + (int) type);
		if (lua_istable(L, -1))
			return;
		lua_pop(L, 1);
	}

	const char *name = typeNameOr(type, "Invalid");
	luaL_getmetatable(L, name);
	if (lua_isnil(L, -1))
	{
		lua_pop(L, 1);
		luaL_newmetatable(L, name);
		setBaseMetamethods(L, lua_gettop(L), name);
	}
	if (keyed)
	{
		lua_pushvalue(L, -1);
		lua_rawseti(L, LUA_REGISTRYINDEX, SLOT_METATABLES + (int) type);
	}
}

void newProxy(lua_State *L, Type type, Object *object, bool slots)
{
	newUserdataProxy(L, type, object);
	object->retain();
	pushProxyMetatable(L, type, slots);
	lua_setmetatable(L, -2);
}

// Pushes the state's object cache and answers true, or pushes nil (or
// whatever is under its name) and answers false when it has none yet.
bool pushObjectCache(lua_State *L, bool slots)
{
	if (slots)
	{
		lua_rawgeti(L, LUA_REGISTRYINDEX, SLOT_CACHE);
		if (lua_istable(L, -1))
			return true;
		lua_pop(L, 1);
	}
	lua_getfield(L, LUA_REGISTRYINDEX, OBJECT_CACHE);
	if (!lua_istable(L, -1))
		return false;
	if (slots)
	{
		lua_pushvalue(L, -1);
		lua_rawseti(L, LUA_REGISTRYINDEX, SLOT_CACHE);
	}
	return true;
}

// Raises the converter's message verbatim, never as a format.
void convfailed(lua_State *L)
{
	if (lua_type(L, -1) == LUA_TSTRING)
		lua_error(L);
	luaL_error(L, "assertion failed!");
}

} // anonymous

bool luax_toboolean(lua_State *L, int idx)
{
	return lua_toboolean(L, idx) != 0;
}

void luax_pushboolean(lua_State *L, bool b)
{
	lua_pushboolean(L, b ? 1 : 0);
}

bool luax_optboolean(lua_State *L, int idx, bool b)
{
	if (lua_isboolean(L, idx))
		return lua_toboolean(L, idx) != 0;
	return b;
}

std::string luax_tostring(lua_State *L, int idx)
{
	size_t len = 0;
	const char *s = lua_tolstring(L, idx, &len);
	return s != nullptr ? std::string(s, len) : std::string();
}

std::string luax_checkstring(lua_State *L, int idx)
{
	size_t len = 0;
	const char *s = luaL_checklstring(L, idx, &len);
	return std::string(s, len);
}

void luax_pushstring(lua_State *L, const std::string &str)
{
	lua_pushlstring(L, str.data(), str.size());
}

void luax_rawgetfield(lua_State *L, int idx, const char *key)
{
	idx = luax_absindex(L, idx);
	lua_pushstring(L, key);
	lua_rawget(L, idx);
}

bool luax_boolflag(lua_State *L, int table_index, const char *key, bool defaultValue)
{
	luax_rawgetfield(L, table_index, key);
	bool result = lua_isnoneornil(L, -1) ? defaultValue : lua_toboolean(L, -1) != 0;
	lua_pop(L, 1);
	return result;
}

int luax_intflag(lua_State *L, int table_index, const char *key, int defaultValue)
{
	luax_rawgetfield(L, table_index, key);
	// Saturated as luax_checkint is: a number past an int must not wrap.
	int result = lua_isnumber(L, -1) ? luax_toint(lua_tonumber(L, -1)) : defaultValue;
	lua_pop(L, 1);
	return result;
}

int luax_assert_argc(lua_State *L, int min)
{
	int argc = lua_gettop(L);
	if (argc < min)
		return luaL_error(L, "Incorrect number of arguments. Got [%d], expected at least [%d]", argc, min);
	return 0;
}

int luax_assert_argc(lua_State *L, int min, int max)
{
	int argc = lua_gettop(L);
	if (argc < min || argc > max)
		return luaL_error(L, "Incorrect number of arguments. Got [%d], expected [%d-%d]", argc, min, max);
	return 0;
}

int luax_assert_function(lua_State *L, int idx)
{
	if (!lua_isfunction(L, idx))
		return luaL_error(L, "Argument must be of type \"function\".");
	return 0;
}

int luax_assert_nilerror(lua_State *L, int idx)
{
	if (lua_isnoneornil(L, idx))
	{
		if (lua_type(L, idx + 1) == LUA_TSTRING)
		{
			lua_pushvalue(L, idx + 1);
			lua_error(L);
		}
		return luaL_error(L, "assertion failed!");
	}
	return 0;
}

size_t luax_objlen(lua_State *L, int idx)
{
	return lua_objlen(L, idx);
}

void luax_printstack(lua_State *L)
{
	for (int i = 1; i <= lua_gettop(L); i++)
		printf("%d - %s\n", i, luaL_typename(L, i));
}

void luax_setfuncs(lua_State *L, const luaL_Reg *l)
{
	if (l == nullptr)
		return;
	for (; l->name != nullptr; l++)
	{
		lua_pushcfunction(L, l->func);
		lua_setfield(L, -2, l->name);
	}
}

int luax_register_module(lua_State *L, const WrappedModule &m)
{
	if (m.module == nullptr)
		return luax_register_mainonly(L, m);

	addTypeName(m.type, m.name);

	luax_insistregistry(L, REGISTRY_MODULE_TABLE);

	newUserdataProxy(L, m.type, m.module);

	luaL_newmetatable(L, m.module->getName());
	int mt = lua_gettop(L);
	lua_pushvalue(L, mt);
	lua_setfield(L, mt, "__index");
	lua_pushcfunction(L, w__gc);
	lua_setfield(L, mt, "__gc");
	lua_setmetatable(L, -2);

	lua_setfield(L, -2, m.name);
	lua_pop(L, 1);

	luax_insistglobal(L, "dido");

	lua_newtable(L);
	luax_setfuncs(L, m.functions);

	if (m.types != nullptr)
	{
		for (const lua_CFunction *t = m.types; *t != nullptr; t++)
			(*t)(L);
	}

	lua_pushvalue(L, -1);
	lua_setfield(L, -3, m.name);
	lua_remove(L, -2);

	luax_catchexcept(L, [&]() { Module::registerInstance(m.module); });
	return 1;
}

namespace
{
thread_local std::vector<Type> *watchedTypes = nullptr;
}

void luax_watchtypes(std::vector<Type> *list)
{
	watchedTypes = list;
}

int luax_register_type(lua_State *L, Type type, const char *name, ...)
{
	addTypeName(type, name);
	if (watchedTypes != nullptr)
		watchedTypes->push_back(type);

	lua_getfield(L, LUA_REGISTRYINDEX, OBJECT_CACHE);
	if (!lua_istable(L, -1))
	{
		lua_newtable(L);
		lua_newtable(L);
		lua_pushliteral(L, "v");
		lua_setfield(L, -2, "__mode");
		lua_setmetatable(L, -2);
		lua_setfield(L, LUA_REGISTRYINDEX, OBJECT_CACHE);
	}
	lua_pop(L, 1);

	luaL_newmetatable(L, name);
	int mt = lua_gettop(L);

	lua_pushvalue(L, mt);
	lua_setfield(L, mt, "__index");
	setBaseMetamethods(L, mt, name);
	lua_pushstring(L, name);
	lua_pushcclosure(L, w__type, 1);
	lua_setfield(L, mt, "type");
	lua_pushcfunction(L, w__typeOf);
	lua_setfield(L, mt, "typeOf");

	va_list fs;
	va_start(fs, name);
	for (const luaL_Reg *f = va_arg(fs, const luaL_Reg *); f != nullptr; f = va_arg(fs, const luaL_Reg *))
		luax_setfuncs(L, f);
	va_end(fs);

	lua_pop(L, 1);
	return 0;
}

void luax_gettypemetatable(lua_State *L, Type type)
{
	const char *name = nullptr;
	if (getTypeName(type, name))
		luaL_getmetatable(L, name);
	else
		lua_pushnil(L);
}

void luax_pushtype(lua_State *L, Type type, Object *object)
{
	if (object == nullptr)
	{
		lua_pushnil(L);
		return;
	}

	bool slots = hasSlots(L);
	if (!pushObjectCache(L, slots))
	{
		lua_pop(L, 1);
		newProxy(L, type, object, slots);
		return;
	}

	lua_pushlightuserdata(L, object);
	lua_rawget(L, -2);
	// A cached proxy whose collector a script called by hand holds nothing
	// (and a new object may have its old one's address): it is replaced.
	if (lua_type(L, -1) == LUA_TUSERDATA && ((Proxy *) lua_touserdata(L, -1))->object == object)
	{
		lua_remove(L, -2);
		return;
	}
	lua_pop(L, 1);

	newProxy(L, type, object, slots);
	lua_pushlightuserdata(L, object);
	lua_pushvalue(L, -2);
	lua_rawset(L, -4);
	lua_remove(L, -2);
}

void luax_rawnewtype(lua_State *L, Type type, Object *object)
{
	newProxy(L, type, object, hasSlots(L));
}

bool luax_istype(lua_State *L, int idx, Type type)
{
	Proxy *p = luax_toproxy(L, idx);
	return p != nullptr && typeIsA(p->type, type);
}

Type luax_type(lua_State *L, int idx)
{
	Type t = TYPE_INVALID;
	getTypeName(luaL_checkstring(L, idx), t);
	return t;
}

Data *luax_checkdata(lua_State *L, int idx)
{
	return luax_checktype<Data>(L, idx, TYPE_DATA);
}

int luax_getfunction(lua_State *L, const char *module, const char *function)
{
	lua_getglobal(L, "dido");
	if (lua_isnil(L, -1))
		return luaL_error(L, "Could not find global dido!");
	lua_getfield(L, -1, module);
	if (lua_isnil(L, -1))
		return luaL_error(L, "Could not find dido.%s!", module);
	lua_getfield(L, -1, function);
	if (lua_isnil(L, -1))
		return luaL_error(L, "Could not find dido.%s.%s!", module, function);
	lua_replace(L, -3);
	lua_pop(L, 1);
	return 0;
}

namespace
{

// Those calls nest C frames of their own: the wrapper's, LuaJIT's, Box2D's.
// Lua's stack limit does not see them, so a callback that calls back without
// end would run the C stack out before Lua noticed. They are counted per OS
// thread, as the C stack is: each Lua thread's state runs on a thread of its
// own, and coroutines run on their state's. At the limit the deepest of them
// (a ray cast, about 1.8 KiB a level; 3 KiB with the sanitizers) fill less
// than half of a 512 KiB stack, the size iOS gives a secondary thread.
const int MAX_NESTED_CALLS = 64;
thread_local int nestedCalls = 0;

// One level of that nesting for the length of a scope, unless the limit is
// reached. A Lua error leaving the call unwinds through it as through any
// C++ scope.
class NestedCall
{
public:
	NestedCall()
		: entered(nestedCalls < MAX_NESTED_CALLS)
	{
		if (entered)
			nestedCalls++;
	}
	~NestedCall()
	{
		if (entered)
			nestedCalls--;
	}
	NestedCall(const NestedCall &) = delete;
	NestedCall &operator=(const NestedCall &) = delete;

	const bool entered;
};

void pushNestingError(lua_State *L)
{
	lua_pushfstring(L, "Callbacks nested too deep (more than %d levels)", MAX_NESTED_CALLS);
}

} // anonymous

int luax_pcall(lua_State *L, int nargs, int nresults)
{
	NestedCall nested;
	if (!nested.entered)
	{
		lua_pop(L, nargs + 1);
		pushNestingError(L);
		return LUA_ERRRUN;
	}
	return lua_pcall(L, nargs, nresults, 0);
}

void luax_call(lua_State *L, int nargs, int nresults)
{
	NestedCall nested;
	if (!nested.entered)
	{
		pushNestingError(L);
		lua_error(L);
	}
	lua_call(L, nargs, nresults);
}

int luax_convobj(lua_State *L, int idx, const char *module, const char *function)
{
	idx = luax_absindex(L, idx);
	luax_getfunction(L, module, function);
	lua_pushvalue(L, idx);
	luax_call(L, 1, 2);
	if (lua_isnoneornil(L, -2))
		convfailed(L);
	lua_pop(L, 1);
	lua_replace(L, idx);
	return 0;
}

int luax_convobj(lua_State *L, int idxs[], int n, const char *module, const char *function)
{
	luax_getfunction(L, module, function);
	for (int i = 0; i < n; i++)
		lua_pushvalue(L, idxs[i]);
	luax_call(L, n, 2);
	if (lua_isnoneornil(L, -2))
		convfailed(L);
	lua_pop(L, 1);
	if (n > 0)
		lua_replace(L, idxs[0]);
	else
		lua_pop(L, 1);
	return 0;
}

int luax_pconvobj(lua_State *L, int idx, const char *module, const char *function)
{
	idx = luax_absindex(L, idx);
	luax_getfunction(L, module, function);
	lua_pushvalue(L, idx);
	int ret = luax_pcall(L, 1, 1);
	if (ret == 0)
		lua_replace(L, idx);
	return ret;
}

int luax_pconvobj(lua_State *L, int idxs[], int n, const char *module, const char *function)
{
	luax_getfunction(L, module, function);
	for (int i = 0; i < n; i++)
		lua_pushvalue(L, idxs[i]);
	int ret = luax_pcall(L, n, 1);
	if (ret == 0)
	{
		if (n > 0)
			lua_replace(L, idxs[0]);
		else
			lua_pop(L, 1);
	}
	return ret;
}

int luax_insist(lua_State *L, int idx, const char *key)
{
	idx = luax_absindex(L, idx);
	lua_getfield(L, idx, key);
	if (!lua_istable(L, -1))
	{
		lua_pop(L, 1);
		lua_newtable(L);
		lua_pushvalue(L, -1);
		lua_setfield(L, idx, key);
	}
	return 1;
}

int luax_insistglobal(lua_State *L, const char *key)
{
	return luax_insist(L, LUA_GLOBALSINDEX, key);
}

int luax_insistdido(lua_State *L, const char *key)
{
	luax_insistglobal(L, "dido");
	luax_insist(L, -1, key);
	lua_replace(L, -2);
	return 1;
}

int luax_getdido(lua_State *L, const char *key)
{
	lua_getglobal(L, "dido");
	if (!lua_isnil(L, -1))
	{
		lua_getfield(L, -1, key);
		lua_replace(L, -2);
	}
	return 1;
}

int luax_insistregistry(lua_State *L, Registry r)
{
	switch (r)
	{
	case REGISTRY_OBJECT_CACHE:
		return luax_insist(L, LUA_REGISTRYINDEX, OBJECT_CACHE);
	case REGISTRY_MODULE_TABLE:
		return luax_insistdido(L, "_modules");
	default:
		return luaL_error(L, "Attempted to use invalid registry.");
	}
}

int luax_getregistry(lua_State *L, Registry r)
{
	switch (r)
	{
	case REGISTRY_OBJECT_CACHE:
		lua_getfield(L, LUA_REGISTRYINDEX, OBJECT_CACHE);
		return 1;
	case REGISTRY_MODULE_TABLE:
		return luax_getdido(L, "_modules");
	default:
		return luaL_error(L, "Attempted to use invalid registry.");
	}
}

int luax_preload(lua_State *L, lua_CFunction f, const char *name)
{
	lua_getglobal(L, "package");
	lua_getfield(L, -1, "preload");
	lua_pushcfunction(L, f);
	lua_setfield(L, -2, name);
	lua_pop(L, 2);
	return 0;
}

int luax_require(lua_State *L, const char *name)
{
	lua_getglobal(L, "require");
	lua_pushstring(L, name);
	lua_call(L, 1, 1);
	return 1;
}

int luax_register_searcher(lua_State *L, lua_CFunction f, int pos)
{
	lua_getglobal(L, "package");
	if (lua_isnil(L, -1))
		return luaL_error(L, "Can't register searcher: package table does not exist.");

	lua_getfield(L, -1, "loaders");
	if (lua_isnil(L, -1))
	{
		lua_pop(L, 1);
		lua_getfield(L, -1, "searchers");
	}
	if (lua_isnil(L, -1))
		return luaL_error(L, "Can't register searcher: package.loaders table does not exist.");

	lua_pushcfunction(L, f);
	luax_table_insert(L, -2, -1, pos);
	lua_pop(L, 3);
	return 0;
}

int luax_table_insert(lua_State *L, int tindex, int vindex, int pos)
{
	tindex = luax_absindex(L, tindex);
	vindex = luax_absindex(L, vindex);

	int len = (int) lua_objlen(L, tindex);
	if (pos == -1)
	{
		lua_pushvalue(L, vindex);
		lua_rawseti(L, tindex, len + 1);
		return 0;
	}
	if (pos < 0)
		pos = len + 1 + pos;

	for (int i = len + 1; i > pos; i--)
	{
		lua_rawgeti(L, tindex, i - 1);
		lua_rawseti(L, tindex, i);
	}
	lua_pushvalue(L, vindex);
	lua_rawseti(L, tindex, pos);
	return 0;
}

lua_State *luax_insistpinnedthread(lua_State *L)
{
	lua_getfield(L, LUA_REGISTRYINDEX, MAIN_THREAD);
	if (lua_isnoneornil(L, -1))
	{
		lua_pop(L, 1);
		lua_pushthread(L);
		lua_pushvalue(L, -1);
		lua_setfield(L, LUA_REGISTRYINDEX, MAIN_THREAD);
	}
	lua_State *thread = lua_tothread(L, -1);
	lua_pop(L, 1);
	return thread;
}

lua_State *luax_getpinnedthread(lua_State *L)
{
	lua_getfield(L, LUA_REGISTRYINDEX, MAIN_THREAD);
	lua_State *thread = lua_tothread(L, -1);
	lua_pop(L, 1);
	return thread;
}

Reference *luax_refif(lua_State *L, int type)
{
	if (lua_type(L, -1) == type)
		return new Reference(L);
	lua_pop(L, 1);
	return nullptr;
}

lua_State *luax_newstate()
{
	lua_State *L = luaL_newstate();
	if (L == nullptr)
		return nullptr;
	luaL_openlibs(L);
	luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
	claimSlots(L);

	// Scripts come from the engine and the game's folders (the filesystem's
	// searcher), never from the process's working directory.
	lua_getglobal(L, "package");
	lua_pushliteral(L, "");
	lua_setfield(L, -2, "path");
	lua_pushliteral(L, "");
	lua_setfield(L, -2, "cpath");
	lua_pop(L, 1);
	return L;
}

int luax_absindex(lua_State *L, int idx)
{
	return (idx < 0 && idx > LUA_REGISTRYINDEX) ? lua_gettop(L) + idx + 1 : idx;
}

int luax_ioError(lua_State *L, const char *fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	lua_pushnil(L);
	lua_pushvfstring(L, fmt, args);
	va_end(args);
	return 2;
}

void luax_pushnew(lua_State *L, Type type, Object *object)
{
	// Held until the proxy has its own reference, even if pushing raises.
	StrongRef<Object> adopted = adopt(object);
	luax_pushtype(L, type, object);
}

int luax_loadembedded(lua_State *L, const char *file, const char *chunkname)
{
	const EmbeddedScript *script = findEmbeddedScript(file);
	if (script == nullptr)
	{
		lua_pushfstring(L, "embedded chunk %s is missing", chunkname);
		return 1;
	}
	return luaL_loadbuffer(L, script->data, script->size, chunkname);
}

void luax_runembedded(lua_State *L, const char *file, const char *chunkname, int nargs)
{
	if (luax_loadembedded(L, file, chunkname) != 0)
		lua_error(L);
	lua_insert(L, -(nargs + 1));
	lua_call(L, nargs, 0);
}

} // dido

using namespace dido;

int luax_typerror(lua_State *L, int narg, const char *tname)
{
	int idx = luax_absindex(L, narg);
	int argtype = lua_type(L, idx);
	const char *argname = nullptr;

	if (argtype == LUA_TUSERDATA && luaL_getmetafield(L, idx, "type"))
	{
		lua_pushvalue(L, idx);
		// A script's own metatable may call back here (an engine function
		// given the value again).
		if (luax_pcall(L, 1, 1) == 0 && lua_type(L, -1) == LUA_TSTRING)
		{
			const char *name = lua_tostring(L, -1);
			Type t;
			if (getTypeName(name, t))
				argname = name;
		}
	}

	if (argname == nullptr)
		argname = lua_typename(L, argtype);

	const char *msg = lua_pushfstring(L, "%s expected, got %s", tname, argname);
	return luaL_argerror(L, narg, msg);
}

void dido::luax_wrongtype(lua_State *L, int idx, Type type)
{
	const char *name = "Invalid";
	getTypeName(type, name);
	luax_typerror(L, idx, name);
	// luaL_argerror never returns.
	abort();
}

int luax_c_insistglobal(lua_State *L, const char *key)
{
	return luax_insistglobal(L, key);
}

int luax_register(lua_State *L, const char *name, const luaL_Reg *l)
{
	if (name != nullptr)
	{
		lua_newtable(L);
		luax_setfuncs(L, l);
		lua_pushvalue(L, -1);
		lua_setglobal(L, name);
	}
	else
		luax_setfuncs(L, l);
	return 1;
}
