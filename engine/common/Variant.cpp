#include "Variant.h"
#include "runtime.h"

#include <cstring>
#include <memory>

namespace dido
{

Variant::SharedString::SharedString(const char *bytes, size_t len)
	: data(new char[len + 1])
	, length(len)
{
	memcpy(data, bytes, len);
	data[len] = '\0';
}

Variant::SharedString::~SharedString()
{
	delete[] data;
}

void Variant::releaseReferenced()
{
	referenced()->release();
}

Variant::Variant(const char *bytes, size_t length)
	: type(TYPE_INVALID)
{
	if (length > MAX_SHORT_STRING)
	{
		kind = KIND_SHARED_STRING;
		data.string = new SharedString(bytes, length);
	}
	else
	{
		kind = KIND_SHORT_STRING;
		memcpy(data.shortString.str, bytes, length);
		data.shortString.len = (unsigned char) length;
	}
}

Variant::Variant(void *lightuserdata)
	: kind(KIND_LIGHT_USERDATA)
	, type(TYPE_INVALID)
{
	data.pointer = lightuserdata;
}

Variant::Variant(Type type, void *proxy)
	: kind(KIND_OBJECT)
	, type(type)
{
	if (type != TYPE_INVALID)
	{
		Object *object = ((Proxy *) proxy)->object;
		data.pointer = object;
		object->retain();
	}
	else
		data.pointer = proxy;
}

Variant::Variant(Pairs *pairs)
	: kind(KIND_TABLE)
	, type(TYPE_INVALID)
{
	data.table = new SharedTable(pairs);
}

Variant::Variant(const Variant &v)
	: kind(v.kind)
	, type(v.type)
	, data(v.data)
{
	if (holdsReference())
		referenced()->retain();
}

Variant &Variant::operator=(const Variant &v)
{
	// Retain first: self-assignment stays safe.
	if (v.holdsReference())
		v.referenced()->retain();
	if (holdsReference())
		referenced()->release();
	kind = v.kind;
	type = v.type;
	data = v.data;
	return *this;
}

namespace
{

// Kept out of fromLua, whose scalar cases are the most and stay lean.
__attribute__((noinline)) Variant userdataFromLua(lua_State *L, int idx)
{
	Proxy *p = luax_toproxy(L, idx);
	if (p != nullptr && p->object != nullptr && p->type > TYPE_INVALID && p->type < TYPE_COUNT)
		return Variant(p->type, (void *) p);
	return Variant(TYPE_INVALID, lua_touserdata(L, idx));
}

} // anonymous

Variant Variant::fromLua(lua_State *L, int idx, int luaType, bool allowTables, const void **path, int depth)
{
	switch (luaType)
	{
	case LUA_TNIL:
		return Variant();
	case LUA_TBOOLEAN:
		return Variant(lua_toboolean(L, idx) != 0);
	case LUA_TLIGHTUSERDATA:
		return Variant(lua_touserdata(L, idx));
	case LUA_TNUMBER:
		return Variant((double) lua_tonumber(L, idx));
	case LUA_TSTRING:
	{
		size_t len = 0;
		const char *s = lua_tolstring(L, idx, &len);
		return Variant(s, len);
	}
	case LUA_TTABLE:
		if (!allowTables)
			break;
		return tableFromLua(L, luax_absindex(L, idx), path, depth);
	case LUA_TUSERDATA:
		return userdataFromLua(L, idx);
	default:
		break;
	}

	Variant unknown;
	unknown.kind = KIND_UNKNOWN;
	return unknown;
}

Variant Variant::tableFromLua(lua_State *L, int idx, const void **path, int depth)
{
	// The outermost table holds the path for those inside it.
	const void *tables[MAX_TABLE_DEPTH];
	if (path == nullptr)
		path = tables;

	Variant result;
	result.kind = KIND_UNKNOWN;

	// A table that contains itself, or nests absurdly deep, has no finite
	// copy. The tables on the way down are the only ones it could meet again;
	// one reached twice by different ways is copied twice, as it should be.
	if (depth >= MAX_TABLE_DEPTH || !lua_checkstack(L, 4))
		return result;
	const void *self = lua_topointer(L, idx);
	for (int i = 0; i < depth; i++)
		if (path[i] == self)
			return result;
	path[depth] = self;

	std::unique_ptr<Pairs> pairs(new Pairs());
	// The sequence part is known; a few more for the keyed part of a small
	// table. The length is only a border: a table of a few keys spread out by
	// doubling has one in the hundreds of millions, so it only hints.
	pairs->reserve(luax_reservelen(lua_objlen(L, idx)) + 4);
	lua_pushnil(L);
	while (lua_next(L, idx))
	{
		Variant key = fromLua(L, -2, lua_type(L, -2), true, path, depth + 1);
		Variant value = fromLua(L, -1, lua_type(L, -1), true, path, depth + 1);
		lua_pop(L, 1);
		if (key.kind == KIND_UNKNOWN || value.kind == KIND_UNKNOWN)
		{
			lua_pop(L, 1);
			return result;
		}
		pairs->emplace_back(std::move(key), std::move(value));
	}

	return Variant(pairs.release());
}

void Variant::otherToLua(lua_State *L) const
{
	switch (kind)
	{
	case KIND_BOOLEAN:
		lua_pushboolean(L, data.boolean);
		break;
	case KIND_NUMBER:
		lua_pushnumber(L, data.number);
		break;
	case KIND_SHARED_STRING:
		lua_pushlstring(L, data.string->data, data.string->length);
		break;
	case KIND_SHORT_STRING:
		lua_pushlstring(L, data.shortString.str, data.shortString.len);
		break;
	case KIND_LIGHT_USERDATA:
		lua_pushlightuserdata(L, data.pointer);
		break;
	case KIND_OBJECT:
		if (type != TYPE_INVALID)
			luax_pushtype(L, type, (Object *) data.pointer);
		else
			lua_pushlightuserdata(L, data.pointer);
		break;
	case KIND_TABLE:
	{
		const Pairs &pairs = *data.table->pairs;
		if (!lua_checkstack(L, 3))
			luaL_error(L, "Table is nested too deeply.");
		lua_createtable(L, 0, (int) pairs.size());
		for (const auto &kv : pairs)
		{
			kv.first.toLua(L);
			kv.second.toLua(L);
			// A fresh table has no metatable.
			lua_rawset(L, -3);
		}
		break;
	}
	case KIND_NIL:
	case KIND_UNKNOWN:
	default:
		lua_pushnil(L);
		break;
	}
}

} // dido
