/*
 * Carries Lua values into Variants and back, within one state and between two. Strings, tables and
 * objects must survive the trip, while values that can't be carried become KIND_UNKNOWN instead of
 * raising an error. Reference counts are checked after copies, assignments and moves, and the
 * stack is popped after each conversion so that later indexes stay right.
 */
#include "common/Variant.h"
#include "common/runtime.h"
#include "testing.h"

#include <string>

using namespace dido;

namespace
{

// Leaves the stack as it found it: one result is pushed, converted and popped. The true lets
// tables through; with false, even an empty table becomes unknown. A failed chunk is reported with
// EXPECT because ASSERT can't be used in a function that returns a value.
Variant fromCode(LuaState &L, const std::string &code)
{
	EXPECT_EQ(L.run("return " + code, 1), "");
	Variant v = Variant::fromLua(L, -1, true);
	lua_pop(L, 1);
	return v;
}

const luaL_Reg none[] = {{nullptr, nullptr}};

} // anonymous

TEST(Variant, StringsInlineAndShared)
{
	LuaState L;
	// The explicit lengths keep the embedded zero byte, which would otherwise end the string after
	// "abc". 15 bytes is the longest inline string; 16 needs shared storage.
	std::string s15("abc\0defghijklmn", 15), s16("abc\0defghijklmno", 16);
	for (const std::string &s : {s15, s16, std::string()})
	{
		lua_pushlstring(L, s.data(), s.size());
		Variant v = Variant::fromLua(L, -1);
		lua_pop(L, 1);
		EXPECT_EQ(v.getKind(), s.size() > 15 ? Variant::KIND_SHARED_STRING : Variant::KIND_SHORT_STRING);
		Variant copy = v;
		copy.toLua(L);
		EXPECT_EQ(luax_tostring(L, -1), s);
		lua_pop(L, 1);
	}
}

TEST(Variant, TablesRoundTrip)
{
	LuaState L;
	Variant v = fromCode(L, "{1, 2, x = 'y', nested = {deep = {true, 'a long string of more than 16 bytes'}}}");
	ASSERT_EQ(v.getKind(), Variant::KIND_TABLE);
	v.toLua(L);
	lua_setglobal(L, "t");
	EXPECT_EQ(L.run("assert(t[1] == 1 and t[2] == 2 and t.x == 'y' and t.nested.deep[1] == true "
		"and t.nested.deep[2] == 'a long string of more than 16 bytes')"), "");
}

TEST(Variant, UncarriableValuesAreUnknown)
{
	LuaState L;
	struct Case { const char *code; Variant::Kind kind; };
	// One bad key or value at any depth makes the whole table unknown, and so do cycles and 1000
	// levels of nesting. {s, s} passes: reaching a table twice isn't a cycle, so a check that only
	// remembered visited tables would wrongly refuse it.
	const Case cases[] = {
		{"function() end", Variant::KIND_UNKNOWN},
		{"{a = {b = {c = function() end}}}", Variant::KIND_UNKNOWN},
		{"{[{}] = coroutine.create(function() end)}", Variant::KIND_UNKNOWN},
		{"(function() local t = {} t.self = t return t end)()", Variant::KIND_UNKNOWN},
		{"(function() local a, b = {}, {} a.b = b b.a = a return {a} end)()", Variant::KIND_UNKNOWN},
		{"(function() local t = {} for i = 1, 1000 do t = {t} end return t end)()", Variant::KIND_UNKNOWN},
		{"(function() local s = {} return {s, s} end)()", Variant::KIND_TABLE},
		{"nil", Variant::KIND_NIL},
		{"io.stdout", Variant::KIND_OBJECT},
	};
	for (const Case &c : cases)
	{
		EXPECT_EQ(fromCode(L, c.code).getKind(), c.kind) << c.code;
		EXPECT_EQ(lua_gettop(L), 0) << c.code;
	}

	EXPECT_EQ(L.run("return {}", 1), "");
	EXPECT_EQ(Variant::fromLua(L, -1, false).getKind(), Variant::KIND_UNKNOWN);
	lua_pop(L, 1);
}

TEST(Variant, ForeignUserdataTravelsAsAddress)
{
	LuaState L;
	lua_getglobal(L, "io");
	lua_getfield(L, -1, "stdout");
	void *address = lua_touserdata(L, -1);
	Variant v = Variant::fromLua(L, -1);
	lua_pop(L, 2);
	// stdout is Lua's own userdata, not an engine object, so it has no engine type. Only its
	// address is kept, and it comes back as light userdata.
	EXPECT_EQ(v.getType(), TYPE_INVALID);
	Variant copy(v);
	copy = v;
	copy.toLua(L);
	EXPECT_EQ(lua_type(L, -1), LUA_TLIGHTUSERDATA);
	EXPECT_EQ(lua_touserdata(L, -1), address);
	lua_pop(L, 1);
}

TEST(Variant, ObjectCrossesIntoAnotherState)
{
	Probe *p = new Probe();
	LuaState a, b;
	// Registration belongs to one Lua state, so both need it before they can hold a proxy of this
	// type.
	luax_register_type(a, TYPE_JOYSTICK, "Joystick", none, nullptr);
	luax_register_type(b, TYPE_JOYSTICK, "Joystick", none, nullptr);

	luax_pushtype(a, TYPE_JOYSTICK, p);
	lua_setglobal(a, "obj");
	Variant v = fromCode(a, "{obj, 'a string long enough to be shared'}");
	EXPECT_EQ(p->getReferenceCount(), 3); // creator, proxy in a, the variant

	// b already has a proxy for the object: the same userdata comes back.
	luax_pushtype(b, TYPE_JOYSTICK, p);
	lua_setglobal(b, "mine");
	v.toLua(b);
	lua_setglobal(b, "t");
	EXPECT_EQ(b.run("assert(rawequal(t[1], mine) and t[1]:type() == 'Joystick' and t[2] == 'a string long enough to be shared')"), "");

	// References go one holder at a time: the variant, the proxy in a, then the proxy in b. The
	// globals must be cleared before collecting, or the proxies stay reachable and the count can't
	// fall back to 1.
	v = Variant();
	EXPECT_EQ(a.run("obj = nil collectgarbage() collectgarbage()"), "");
	EXPECT_EQ(b.run("t, mine = nil, nil collectgarbage() collectgarbage()"), "");
	EXPECT_EQ(p->getReferenceCount(), 1);
	p->release();
}

TEST(Variant, AssignmentCounts)
{
	Probe *x = new Probe(), *y = new Probe();
	Proxy px = {TYPE_JOYSTICK, x}, py = {TYPE_JOYSTICK, y};
	{
		Variant a(TYPE_JOYSTICK, &px), b(TYPE_JOYSTICK, &py);
		EXPECT_EQ(x->getReferenceCount(), 2);
		// Assignment gives up y (2 to 1) and shares x (2 to 3). Self-assignment must leave 3, and
		// a move hands the reference over without counting, leaving the source nil.
		b = a;
		EXPECT_EQ(x->getReferenceCount(), 3);
		EXPECT_EQ(y->getReferenceCount(), 1);
		a = a;
		EXPECT_EQ(x->getReferenceCount(), 3);
		Variant moved(std::move(a));
		EXPECT_EQ(x->getReferenceCount(), 3);
		EXPECT_EQ(a.getKind(), Variant::KIND_NIL);
	}
	EXPECT_EQ(x->getReferenceCount(), 1);
	x->release();
	y->release();
}
