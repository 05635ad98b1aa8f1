#pragma once

#include "Object.h"
#include "types.h"

#include <lua.hpp>

#include <cstddef>
#include <utility>
#include <vector>

namespace dido
{

// A self-contained value that leaves one Lua state and enters another,
// possibly on another thread.
class Variant
{
public:
	enum Kind
	{
		KIND_UNKNOWN = 0,
		KIND_BOOLEAN,
		KIND_NUMBER,
		KIND_SHARED_STRING,
		KIND_SHORT_STRING,
		KIND_LIGHT_USERDATA,
		KIND_OBJECT,
		KIND_NIL,
		KIND_TABLE
	};

	static const size_t MAX_SHORT_STRING = 15;

	class SharedString : public Object
	{
	public:
		SharedString(const char *bytes, size_t len);
		virtual ~SharedString();
		char *data;
		size_t length;
	};

	typedef std::vector<std::pair<Variant, Variant>> Pairs;

	class SharedTable : public Object
	{
	public:
		SharedTable(Pairs *pairs) : pairs(pairs) {}
		virtual ~SharedTable() { delete pairs; }
		Pairs *pairs;
	};

	Variant()
		: kind(KIND_NIL)
		, type(TYPE_INVALID)
	{
		data.pointer = nullptr;
	}
	Variant(bool boolean)
		: kind(KIND_BOOLEAN)
		, type(TYPE_INVALID)
	{
		data.boolean = boolean;
	}
	Variant(double number)
		: kind(KIND_NUMBER)
		, type(TYPE_INVALID)
	{
		data.number = number;
	}
	Variant(const char *bytes, size_t length);
	Variant(void *lightuserdata);
	Variant(Type type, void *proxy);
	Variant(Pairs *pairs);
	Variant(const Variant &v);
	// Moves and destruction are inline: a channel message is moved in and
	// out of its queue on every push and pop.
	Variant(Variant &&v) noexcept
		: kind(v.kind)
		, type(v.type)
		, data(v.data)
	{
		v.kind = KIND_NIL;
		v.type = TYPE_INVALID;
	}
	~Variant()
	{
		if (holdsReference())
			releaseReferenced();
	}

	Variant &operator=(const Variant &v);
	Variant &operator=(Variant &&v) noexcept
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

	Kind getKind() const { return kind; }
	Type getType() const { return type; }

	// Tables nest at most this deep; a deeper or self-containing table is KIND_UNKNOWN.
	static const int MAX_TABLE_DEPTH = 128;

	// A number, the commonest message, goes both ways inline.
	static Variant fromLua(lua_State *L, int idx, bool allowTables = true)
	{
		int luaType = lua_type(L, idx);
		if (luaType == LUA_TNUMBER)
			return Variant((double) lua_tonumber(L, idx));
		return fromLua(L, idx, luaType, allowTables, nullptr, 0);
	}
	void toLua(lua_State *L) const
	{
		if (kind == KIND_NUMBER)
			lua_pushnumber(L, data.number);
		else
			otherToLua(L);
	}

	// Native access for engine code.
	bool getBoolean() const { return data.boolean; }
	double getNumber() const { return data.number; }
	Object *getObject() const { return kind == KIND_OBJECT && type != TYPE_INVALID ? (Object *) data.pointer : nullptr; }

private:
	// path holds the tables on the way down from the outermost, depth of them.
	static Variant fromLua(lua_State *L, int idx, int luaType, bool allowTables, const void **path, int depth);
	void otherToLua(lua_State *L) const;
	__attribute__((noinline)) static Variant tableFromLua(lua_State *L, int idx, const void **path, int depth);

	// Out of line, so a table's whole teardown is not inlined into every
	// caller that lets a Variant go.
	__attribute__((noinline)) void releaseReferenced();

	bool holdsReference() const
	{
		return kind == KIND_SHARED_STRING || kind == KIND_TABLE || (kind == KIND_OBJECT && type != TYPE_INVALID);
	}

	Object *referenced() const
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

	Kind kind;
	Type type;

	union Payload
	{
		bool boolean;
		double number;
		SharedString *string;
		void *pointer;
		SharedTable *table;
		struct
		{
			char str[MAX_SHORT_STRING];
			unsigned char len;
		} shortString;
	} data;
};

} // dido
