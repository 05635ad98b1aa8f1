#include "Variant.h"
#include "runtime.h"

#include <cstring>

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

Variant::Variant()
	: kind(KIND_NIL)
	, type(TYPE_INVALID)
{
	data.pointer = nullptr;
}

Variant::Variant(bool boolean)
	: kind(KIND_BOOLEAN)
	, type(TYPE_INVALID)
{
	data.boolean = boolean;
}

Variant::Variant(double number)
	: kind(KIND_NUMBER)
	, type(TYPE_INVALID)
{
	data.number = number;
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

Variant::Variant(Variant &&v) noexcept
	: kind(v.kind)
	, type(v.type)
	, data(v.data)
{
	v.kind = KIND_NIL;
	v.type = TYPE_INVALID;
}

Variant::~Variant()
{
	if (holdsReference())
		referenced()->release();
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

Variant &Variant::operator=(Variant &&v) noexcept
{
	if (this != &v)
	{
		// What this held is let go as old leaves the scope, after the move.
		Variant old(std::move(*this));
		kind = v.kind;
		type = v.type;
		data = v.data;
		v.kind = KIND_NIL;
		v.type = TYPE_INVALID;
	}
	return *this;
}

bool Variant::holdsReference() const
{
	return kind == KIND_SHARED_STRING || kind == KIND_TABLE || (kind == KIND_OBJECT && type != TYPE_INVALID);
}

Object *Variant::referenced() const
{
	switch (kind)
	{
	case KIND_SHARED_STRING:
		return data.string;
	case KIND_TABLE:
		return data.table;
	default:
		return (Object *) data.pointer;
	}
}

Variant Variant::fromLua(lua_State *L, int idx, bool allowTables)
{
	return fromLua(L, idx, allowTables, 0);
}

Variant Variant::fromLua(lua_State *L, int idx, bool allowTables, int depth)
{
	idx = luax_absindex(L, idx);

	switch (lua_type(L, idx))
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
	{
		if (!allowTables)
			break;
		// A table that contains itself, or nests absurdly deep, has no finite copy.
		if (depth >= MAX_TABLE_DEPTH || !lua_checkstack(L, 4))
			break;

		// The tables on the way down are marked in a scratch set at stack slot
		// "seen", created by the outermost call.
		int seen;
		bool outermost = depth == 0;
		if (outermost)
		{
			lua_newtable(L);
			seen = lua_gettop(L);
			lua_pushvalue(L, seen);
			lua_setfield(L, LUA_REGISTRYINDEX, "_didovariantseen");
		}
		else
		{
			lua_getfield(L, LUA_REGISTRYINDEX, "_didovariantseen");
			seen = lua_gettop(L);
		}

		lua_pushvalue(L, idx);
		lua_rawget(L, seen);
		bool cycle = !lua_isnil(L, -1);
		lua_pop(L, 1);

		Variant result;
		if (!cycle)
		{
			lua_pushvalue(L, idx);
			lua_pushboolean(L, 1);
			lua_rawset(L, seen);

			Pairs *pairs = new Pairs();
			bool ok = true;
			lua_pushnil(L);
			while (lua_next(L, idx))
			{
				Variant key = fromLua(L, -2, true, depth + 1);
				Variant value = fromLua(L, -1, true, depth + 1);
				bool unknown = key.kind == KIND_UNKNOWN || value.kind == KIND_UNKNOWN;
				pairs->emplace_back(std::move(key), std::move(value));
				lua_pop(L, 1);
				if (unknown)
				{
					lua_pop(L, 1);
					ok = false;
					break;
				}
			}

			lua_pushvalue(L, idx);
			lua_pushnil(L);
			lua_rawset(L, seen);

			if (ok)
				result = Variant(pairs);
			else
			{
				delete pairs;
				result.kind = KIND_UNKNOWN;
			}
		}
		else
			result.kind = KIND_UNKNOWN;

		if (outermost)
		{
			lua_pushnil(L);
			lua_setfield(L, LUA_REGISTRYINDEX, "_didovariantseen");
		}
		lua_pop(L, 1);
		return result;
	}
	case LUA_TUSERDATA:
	{
		Proxy *p = luax_toproxy(L, idx);
		if (p != nullptr && p->object != nullptr && p->type > TYPE_INVALID && p->type < TYPE_COUNT)
			return Variant(p->type, (void *) p);
		return Variant(TYPE_INVALID, lua_touserdata(L, idx));
	}
	default:
		break;
	}

	Variant unknown;
	unknown.kind = KIND_UNKNOWN;
	return unknown;
}

void Variant::toLua(lua_State *L) const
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
			lua_settable(L, -3);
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
