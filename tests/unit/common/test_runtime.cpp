/*
 * Tests the layer between reference-counted C++ objects and Lua. Objects are pushed as proxies,
 * each holding one reference, so the tests count references before and after collection to see who
 * owns what, and they hand the type checks stale and foreign userdata. Further tests cover the
 * argument helpers, the guards that turn exceptions into Lua errors or results, and the module
 * registry, where two threads are held at chosen points by promises. L.run returns the error text,
 * or an empty string on success, which is why so many checks compare with one.
 */
#include "common/runtime.h"
#include "common/Reference.h"
#include "common/wrap_Data.h"
#include "common/Exception.h"
#include "common/StrongRef.h"
#include "testing.h"

#include <cstring>
#include <future>
#include <thread>
#include <type_traits>
#include <vector>

using namespace dido;

namespace
{

// The null pair ends the list, so this registers no methods.
const luaL_Reg noFunctions[] = {{nullptr, nullptr}};

// Returns the reference count of its first argument, so a script can see both that the type check
// passed and how many owners the object has.
int w_poke(lua_State *L)
{
	Probe *p = luax_checktype<Probe>(L, 1, TYPE_TEXTURE);
	lua_pushinteger(L, p->getReferenceCount());
	return 1;
}

const luaL_Reg textureFunctions[] = {{"poke", w_poke}, {nullptr, nullptr}};

// A new Probe starts with one reference and the push adds the proxy's own. Releasing the first
// leaves the proxy as sole owner, so collecting it destroys the object.
int w_make(lua_State *L)
{
	Type t = luax_type(L, 1);
	Probe *p = new Probe();
	luax_pushtype(L, t, p);
	p->release();
	return 1;
}

int w_check(lua_State *L)
{
	luax_checktype<Probe>(L, 1, luax_type(L, 2));
	lua_pushboolean(L, 1);
	return 1;
}

int w_throws(lua_State *L)
{
	// The text is formatted once into "engine said 100%"; a second formatting would stumble over
	// the percent sign.
	luax_catchexcept(L, []() { throw Exception("engine said %d%%", 100); });
	return 0;
}

// Registers a small drawable hierarchy in the state, as a graphics module would.
void registerTypes(lua_State *L)
{
	luax_register_type(L, TYPE_DRAWABLE, "Drawable", noFunctions, nullptr);
	luax_register_type(L, TYPE_TEXTURE, "Texture", textureFunctions, nullptr);
	luax_register_type(L, TYPE_IMAGE, "Image", textureFunctions, nullptr);
	luax_register_type(L, TYPE_CANVAS, "Canvas", textureFunctions, nullptr);
	luax_register_type(L, TYPE_MESH, "Mesh", noFunctions, nullptr);
	lua_register(L, "make", w_make);
	lua_register(L, "check", w_check);
	lua_register(L, "throws", w_throws);
}

} // anonymous

TEST(Runtime, OneProxyPerObject)
{
	LuaState L;
	registerTypes(L);
	Probe *p = new Probe();

	luax_pushtype(L, TYPE_IMAGE, p);
	luax_pushtype(L, TYPE_TEXTURE, p);
	EXPECT_TRUE(lua_rawequal(L, -1, -2));
	// One reference belongs to the test and one to the proxy; the second push found the existing
	// proxy and added none.
	EXPECT_EQ(p->getReferenceCount(), 2);
	lua_setglobal(L, "a");
	lua_setglobal(L, "b");

	EXPECT_EQ(L.run("assert(a == b and rawequal(a, b))"), "");
	// The proxy keeps the type of its first push, although the second named the parent type.
	EXPECT_EQ(L.run("assert(a:type() == 'Image', a:type())"), "");
	EXPECT_EQ(L.run("assert(tostring(a):match('^Image: 0x%x+$'), tostring(a))"), "");

	// The first collection runs the finalizer that drops the reference, the second frees the
	// userdata itself.
	EXPECT_EQ(L.run("a, b = nil, nil collectgarbage() collectgarbage()"), "");
	EXPECT_EQ(p->getReferenceCount(), 1);

	// After collection the next push makes a fresh proxy.
	luax_pushtype(L, TYPE_TEXTURE, p);
	lua_setglobal(L, "c");
	EXPECT_EQ(L.run("assert(c:type() == 'Texture')"), "");
	EXPECT_EQ(L.run("c = nil collectgarbage() collectgarbage()"), "");
	EXPECT_EQ(p->getReferenceCount(), 1);
	p->release();
}

// Proxies find their cache and metatables however the state came to be: one
// the engine made (whose own references come after its slots), and one made
// elsewhere whose registry references were all taken before the engine's
// types were registered.
TEST(Runtime, ProxiesFindTheirTablesInAnyState)
{
	for (bool engineMade : {true, false})
	{
		SCOPED_TRACE(engineMade ? "engine state" : "plain state");
		lua_State *L = engineMade ? luax_newstate() : luaL_newstate();
		luaL_openlibs(L);
		std::vector<int> refs;
		// These tables take numbered registry slots ahead of the engine's types, so an engine slot
		// that ignored luaL_ref would collide with one of them.
		for (int i = 0; i < 80; i++)
		{
			lua_newtable(L);
			refs.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
		}
		registerTypes(L);
		Probe *p = new Probe();
		luax_pushtype(L, TYPE_IMAGE, p);
		luax_pushtype(L, TYPE_IMAGE, p);
		EXPECT_TRUE(lua_rawequal(L, -1, -2));
		lua_getmetatable(L, -1);
		luaL_getmetatable(L, "Image");
		EXPECT_TRUE(lua_rawequal(L, -1, -2));
		lua_pop(L, 3);
		// The cache the pushes used is the one under its name.
		lua_getfield(L, LUA_REGISTRYINDEX, "_didoobjects");
		// The cache is keyed by the object's address as light userdata, which is how a second push
		// finds the first proxy.
		lua_pushlightuserdata(L, p);
		lua_rawget(L, -2);
		EXPECT_EQ(luax_totype<Probe>(L, -1, TYPE_IMAGE), p);
		// Drops the cached proxy, the cache table and the proxy left over from the two pushes.
		lua_pop(L, 3);
		// The references taken are left as they were.
		for (int r : refs)
		{
			lua_rawgeti(L, LUA_REGISTRYINDEX, r);
			EXPECT_TRUE(lua_istable(L, -1)) << r;
			// A zero result pushes nothing, so one pop is enough below.
			EXPECT_EQ(lua_getmetatable(L, -1), 0) << r;
			lua_pop(L, 1);
			luaL_unref(L, LUA_REGISTRYINDEX, r);
		}
		lua_close(L);
		// Closing the state finalizes its proxies, which leaves the test's own reference.
		EXPECT_EQ(p->getReferenceCount(), 1);
		p->release();
	}
}

TEST(Runtime, TypeOfFollowsTheHierarchy)
{
	LuaState L;
	registerTypes(L);
	// The relation runs from child to parent, not between siblings. The root name Object and
	// unknown names both answer false rather than raising an error.
	EXPECT_EQ(L.run(R"(
		local cases = {
			{"Image", "Drawable", true}, {"Canvas", "Drawable", true}, {"Mesh", "Drawable", true},
			{"Image", "Texture", true}, {"Canvas", "Image", false}, {"Mesh", "Texture", false},
			{"Image", "Object", false}, {"Image", "NoSuchType", false}, {"Image", "Image", true},
		}
		for _, c in ipairs(cases) do
			local o = make(c[1])
			assert(o:typeOf(c[2]) == c[3], c[1] .. " typeOf " .. c[2])
		end
	)"), "");
	EXPECT_EQ(L.run("collectgarbage() collectgarbage()"), "");
}

TEST(Runtime, TypeErrorWording)
{
	LuaState L;
	registerTypes(L);
	struct Case { const char *code; const char *message; };
	// The expected type comes from the check and the actual one from the value: engine proxies
	// report their own type name, a file handle just "userdata", and plain values their Lua type.
	// The prefix test:1: is the chunk name and line of the caller.
	const Case cases[] = {
		{"check(42, 'Image')", "test:1: bad argument #1 to 'check' (Image expected, got number)"},
		{"check(nil, 'Texture')", "test:1: bad argument #1 to 'check' (Texture expected, got nil)"},
		{"check(make('Mesh'), 'Texture')", "test:1: bad argument #1 to 'check' (Texture expected, got Mesh)"},
		{"check(io.stdout, 'Texture')", "test:1: bad argument #1 to 'check' (Texture expected, got userdata)"},
		{"make('Image').poke(make('Mesh'))", "test:1: bad argument #1 to 'poke' (Texture expected, got Mesh)"},
		{"throws()", "test:1: engine said 100%"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(L.run(c.code), c.message) << c.code;

	EXPECT_EQ(L.run("assert(check(make('Canvas'), 'Drawable'))"), "");
	// The proxy is the only owner here, so the count is 1.
	EXPECT_EQ(L.run("local o = make('Image') assert(o:poke() == 1)"), "");
}

TEST(Runtime, ForeignUserdataIsNeverAProxy)
{
	LuaState L;
	registerTypes(L);
	// A foreign userdata whose first word looks like a type id.
	Proxy *fake = (Proxy *) lua_newuserdata(L, sizeof(Proxy));
	memset((void *) fake, 0, sizeof(Proxy));
	fake->type = TYPE_IMAGE;
	// An address that cannot be read: a check that trusted the layout and followed the pointer
	// would crash here.
	fake->object = (Object *) 0x1;
	EXPECT_EQ(luax_toproxy(L, -1), nullptr);
	EXPECT_FALSE(luax_istype(L, -1, TYPE_IMAGE));
	lua_pop(L, 1);

	// A file handle is full userdata with a metatable of its own, which must not be taken for an
	// engine one.
	lua_getglobal(L, "io");
	lua_getfield(L, -1, "stdout");
	EXPECT_FALSE(luax_istype(L, -1, TYPE_OBJECT));
	lua_pop(L, 2);

	// Light userdata is a bare address with no proxy behind it.
	lua_pushlightuserdata(L, &L);
	EXPECT_FALSE(luax_istype(L, -1, TYPE_OBJECT));
	lua_pop(L, 1);
}

TEST(Runtime, CollectedProxyNeverReachesEngineCode)
{
	LuaState L;
	// In Lua 5.1, finalizers run in reverse order of creation. The script makes p before o, so o's
	// proxy is already finalized when p's finalizer calls poke, and the call has to end in a type
	// error. The second part calls the collector twice by hand; the second call finds nothing left
	// to release.
	registerTypes(L);
	// A finalizer of the game's own runs after the engine proxies collected
	// with it; so can a collector called by hand.
	EXPECT_EQ(L.run(R"(
		do
			local p = newproxy(true)
			local o = make('Image')
			getmetatable(p).__gc = function() seen = {pcall(o.poke, o)} end
		end
		collectgarbage() collectgarbage()
		assert(seen and seen[1] == false and seen[2]:find('Texture expected', 1, true), tostring(seen and seen[2]))

		local o = make('Canvas')
		local mt = getmetatable(o)
		mt.__gc(o)
		mt.__gc(o)
		local ok, err = pcall(o.poke, o)
		assert(not ok and err:find('Texture expected', 1, true), err)
	)"), "");

	// The shared metamethods handed a foreign userdata leave it alone.
	EXPECT_EQ(L.run(R"(
		local mt = getmetatable(make('Image'))
		mt.__gc(io.stdout)
		assert(type(mt.__tostring(io.stdout)) == 'string')
		assert(io.stdout:write(''))
	)"), "");
}

TEST(Runtime, ObjectAfterAnExplicitCollectorGetsANewProxy)
{
	LuaState L;
	registerTypes(L);
	// The object outlives the proxy a script collected by hand; pushed again
	// (as a new object at a freed one's address would be) it is a live proxy
	// of the type it is pushed as, not the dead one.
	Probe *p = new Probe();
	luax_pushtype(L, TYPE_MESH, p);
	lua_setglobal(L, "dead");
	EXPECT_EQ(L.run("getmetatable(dead).__gc(dead)"), "");
	// The collector called by hand gave up the proxy's reference; the one from new remains.
	EXPECT_EQ(p->getReferenceCount(), 1);
	luax_pushtype(L, TYPE_IMAGE, p);
	EXPECT_TRUE(luax_istype(L, -1, TYPE_IMAGE));
	lua_setglobal(L, "alive");
	// The count of 2 is the test's reference plus the new proxy's. The dead proxy is still held by
	// the script but owns nothing.
	EXPECT_EQ(L.run("assert(alive:poke() == 2) assert(rawequal(dead, dead) and not rawequal(dead, alive))"), "");
	EXPECT_EQ(L.run("dead, alive = nil, nil collectgarbage() collectgarbage()"), "");
	// Collecting the dead proxy a second time must not release again, or the count would be 0
	// here.
	EXPECT_EQ(p->getReferenceCount(), 1);
	p->release();
}

TEST(Runtime, ProxyOfUnregisteredTypeStillCollects)
{
	LuaState L;
	Probe *p = new Probe();
	// No type registered at all in this state.
	luax_pushtype(L, TYPE_SOUND_DATA, p);
	lua_pop(L, 1);
	// A registered state, but this type has no methods here.
	w_Data_open(L);
	luax_pushtype(L, TYPE_JOYSTICK, p);
	EXPECT_TRUE(luax_istype(L, -1, TYPE_JOYSTICK));
	lua_pop(L, 1);
	EXPECT_EQ(L.run("collectgarbage() collectgarbage()"), "");
	// Even without registered methods a proxy needs a working collector, or the references from
	// these pushes would leak.
	EXPECT_EQ(p->getReferenceCount(), 1);
	p->release();
}

TEST(Runtime, ConvObjRaisesConverterMessageVerbatim)
{
	LuaState L;
	EXPECT_EQ(L.run(R"(
		dido = {conv = {
			fail = function(x) return nil, "100% broken %s" end,
			silent = function(x) return nil end,
			double = function(x) return x * 2 end,
		}}
	)"), "");

	struct Case { const char *function; const char *message; };
	// The three ways to fail: the converter returns nil with a message, returns nil alone, or does
	// not exist. The percent signs in the first must survive, so the message cannot be used as a
	// format string.
	for (const Case &c : {Case{"fail", "100% broken %s"}, Case{"silent", "assertion failed!"}, Case{"missing", "Could not find dido.conv.missing!"}})
	{
		lua_pushstring(L, c.function);
		// A lambda must capture nothing to serve as a lua_CFunction, so the function name travels
		// as an upvalue.
		lua_pushcclosure(L, [](lua_State *L) {
			lua_pushnumber(L, 1);
			luax_convobj(L, -1, "conv", lua_tostring(L, lua_upvalueindex(1)));
			return 1;
		}, 1);
		// The conversion raises a Lua error, which outside a protected call would end the process.
		ASSERT_NE(lua_pcall(L, 0, 1, 0), 0);
		EXPECT_STREQ(lua_tostring(L, -1), c.message);
		lua_pop(L, 1);
	}

	lua_pushnumber(L, 21);
	luax_convobj(L, -1, "conv", "double");
	EXPECT_EQ(lua_tonumber(L, -1), 42);
	lua_settop(L, 0);

	// The protected form leaves the argument and returns the error code.
	lua_pushnumber(L, 1);
	lua_pushstring(L, "x");
	// Stack slot 2 holds "x"; it is the single argument passed to the converter.
	int idx[] = {2};
	EXPECT_EQ(L.run("dido.conv.boom = function() error('no') end"), "");
	EXPECT_NE(luax_pconvobj(L, idx, 1, "conv", "boom"), 0);
	EXPECT_STREQ(lua_tostring(L, 2), "x");
	lua_settop(L, 0);
}

TEST(Runtime, TableInsert)
{
	LuaState L;
	struct Case { int pos; const char *expected; };
	// In a table of three, -1 appends, while -2 and -3 count back from position 4: 4 - 2 = 2 and 4
	// - 3 = 1. A positive position is used as it stands, and later elements move up by one.
	for (const Case &c : {Case{2, "a v b c"}, Case{-1, "a b c v"}, Case{1, "v a b c"}, Case{-2, "a v b c"}, Case{-3, "v a b c"}})
	{
		EXPECT_EQ(L.run("t = {'a', 'b', 'c'}"), "");
		lua_getglobal(L, "t");
		lua_pushstring(L, "v");
		luax_table_insert(L, -2, -1, c.pos);
		// Removes the value and the table, which the insert left in place.
		lua_pop(L, 2);
		lua_pushstring(L, c.expected);
		lua_setglobal(L, "expected");
		EXPECT_EQ(L.run("assert(table.concat(t, ' ') == expected, table.concat(t, ' '))"), "") << c.pos;
		lua_settop(L, 0);
	}
}

TEST(Runtime, SmallArgumentHelpers)
{
	LuaState L;
	lua_pushnumber(L, 1);
	// A number is not converted to a boolean: the default decides, so the same 1 gives true and
	// then false.
	EXPECT_TRUE(luax_optboolean(L, -1, true));
	EXPECT_FALSE(luax_optboolean(L, -1, false));
	lua_pushboolean(L, 0);
	EXPECT_FALSE(luax_optboolean(L, -1, true));
	lua_settop(L, 0);

	EXPECT_EQ(L.run("return {a = false, n = '12', s = 'x'}", 1), "");
	// A stored false is a value, not a missing field, so it wins over the default.
	EXPECT_FALSE(luax_boolflag(L, 1, "a", true));
	EXPECT_TRUE(luax_boolflag(L, 1, "missing", true));
	// The string '12' converts to 12, while 'x' is no number and yields the default 7.
	EXPECT_EQ(luax_intflag(L, 1, "n", 0), 12);
	EXPECT_EQ(luax_intflag(L, 1, "s", 7), 7);
	lua_settop(L, 0);

	// The length is passed on, so the zero byte inside does not cut the string to "a".
	lua_pushlstring(L, "a\0b", 3);
	EXPECT_EQ(luax_tostring(L, 1), std::string("a\0b", 3));
	lua_settop(L, 0);
}

// The wrappers read single-precision numbers through these: none and nil
// take the default, numeric strings convert, anything else is a type error.
TEST(Runtime, FloatArguments)
{
	LuaState L;
	lua_register(L, "optf", [](lua_State *L) -> int { lua_pushnumber(L, luax_optfloat(L, 1, 7.5f)); return 1; });
	lua_register(L, "checkf", [](lua_State *L) -> int { lua_pushnumber(L, luax_checkfloat(L, 1)); return 1; });

	// Values go through float and back: 0.1 comes out as the nearest float, printed with 14
	// digits, and 1e300 is past the float range and becomes infinity. For failures the text is
	// only a part of the message.
	struct Case { const char *call; const char *result; } cases[] = {
		{"optf()", "7.5"},
		{"optf(nil)", "7.5"},
		{"optf(nil, 3)", "7.5"},
		{"optf(0.1)", "0.10000000149012"},
		{"optf(' 0x10 ')", "16"},
		{"optf(1e300)", "inf"},
		{"optf('abc')", "number expected, got string"},
		{"optf(false)", "number expected, got boolean"},
		{"optf({})", "number expected, got table"},
		{"checkf('2.5')", "2.5"},
		{"checkf()", "number expected, got no value"},
		{"checkf(nil)", "number expected, got nil"},
	};
	for (const Case &c : cases)
	{
		std::string err = L.run(std::string("return tostring(") + c.call + ")", 1);
		// Copied before the stack is cleared, because Lua may free the string once it is popped.
		std::string got = err.empty() ? lua_tostring(L, -1) : err;
		lua_settop(L, 0);
		if (err.empty())
			EXPECT_EQ(got, c.result) << c.call;
		else
			EXPECT_NE(got.find(c.result), std::string::npos) << c.call << ": " << got;
	}
}

namespace
{

// A module whose kind and name the test chooses, so that several can compete for one registry
// entry. The name pointer is kept as it is and must outlive the module; string literals do.
class FakeModule : public Module
{
public:
	FakeModule(ModuleType type, const char *name) : type(type), name(name) {}
	ModuleType getModuleType() const override { return type; }
	const char *getName() const override { return name; }
	ModuleType type;
	const char *name;
};

} // anonymous

TEST(Module, RegistryByNameAndKind)
{
	FakeModule *a = new FakeModule(Module::MODULE_TOUCH, "dido.touch.test");
	Module::registerInstance(a);
	EXPECT_EQ(Module::getInstance<FakeModule>(Module::MODULE_TOUCH), a);
	Module::registerInstance(a); // same module again: nothing changes

	// A different object under a name already taken is refused, unlike the same object registered
	// twice.
	FakeModule *clash = new FakeModule(Module::MODULE_TOUCH, "dido.touch.test");
	try
	{
		Module::registerInstance(clash);
		ADD_FAILURE() << "no exception";
	}
	catch (const Exception &e)
	{
		EXPECT_STREQ(e.what(), "Module dido.touch.test already registered!");
	}
	// The refused module still belongs to the test, and destroying it must not disturb the entry
	// of a.
	clash->release();
	EXPECT_EQ(Module::getInstance<FakeModule>(Module::MODULE_TOUCH), a);

	// Capture has to begin before the registration that prints the warning.
	testing::internal::CaptureStdout();
	FakeModule *b = new FakeModule(Module::MODULE_TOUCH, "dido.touch.other");
	Module::registerInstance(b);
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
		"Warning: overwriting module instance dido.touch.test with new instance dido.touch.other\n");
	EXPECT_EQ(Module::getInstance<FakeModule>(Module::MODULE_TOUCH), b);

	// retainInstance adds a reference for the caller, hence the release that follows.
	Module *held = Module::retainInstance(Module::MODULE_TOUCH);
	EXPECT_EQ(held, b);
	held->release();

	// This destroys b and empties the entry; a is still alive but does not come back.
	b->release();
	EXPECT_EQ(Module::getInstance<FakeModule>(Module::MODULE_TOUCH), nullptr);
	a->release();
	EXPECT_EQ(Module::getInstance<FakeModule>(Module::MODULE_TOUCH), nullptr);

	try
	{
		Module::registerInstance(nullptr);
		ADD_FAILURE() << "no exception";
	}
	catch (const Exception &e)
	{
		EXPECT_STREQ(e.what(), "Module instance is null");
	}
}

TEST(Module, ANewModuleReplacesOneStillBeingDestroyed)
{
	// The last reference of a module can go on a Lua thread while a new boot
	// cycle opens the same kind: its registry entry is still there until the
	// base destructor runs.
	struct SlowModule : FakeModule
	{
		SlowModule(std::promise<void> &dying, std::shared_future<void> proceed)
			: FakeModule(Module::MODULE_TOUCH, "dido.touch.slow"), dying(dying), proceed(proceed) {}
		~SlowModule() override
		{
			// Stops between the derived and the base destructor: the promise tells the test that
			// destruction has begun, and the wait holds it there until the test allows it to go
			// on.
			dying.set_value();
			proceed.wait();
		}
		std::promise<void> &dying;
		std::shared_future<void> proceed;
	};

	std::promise<void> dying, proceed;
	SlowModule *old = new SlowModule(dying, proceed.get_future().share());
	Module::registerInstance(old);
	// The last release blocks inside the destructor, so it needs a thread of its own.
	std::thread lastRelease([old] { old->release(); });
	// From here on the old module has no references left but still exists.
	dying.get_future().wait();

	// A module being destroyed cannot be retained again, so the lookup answers null.
	EXPECT_EQ(Module::retainInstance(Module::MODULE_TOUCH), nullptr);
	FakeModule *fresh = new FakeModule(Module::MODULE_TOUCH, "dido.touch.slow");
	testing::internal::CaptureStdout();
	try
	{
		Module::registerInstance(fresh);
	}
	catch (const Exception &e)
	{
		ADD_FAILURE() << e.what();
	}
	// Neither the duplicate-name error nor the overwrite warning applies to a dying entry.
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	EXPECT_EQ(Module::getInstance<FakeModule>(Module::MODULE_TOUCH), fresh);

	proceed.set_value();
	lastRelease.join();
	// The old base destructor has now finished and must leave the entry alone, since it belongs to
	// fresh.
	EXPECT_EQ(Module::getInstance<FakeModule>(Module::MODULE_TOUCH), fresh);
	fresh->release();
	EXPECT_EQ(Module::getInstance<FakeModule>(Module::MODULE_TOUCH), nullptr);
}

TEST(Module, AnOpenerWaitsOutAModuleStillBeingDestroyed)
{
	// A thread's state closes with the last reference of a module while
	// another thread opens the kind: the new module is made only once the old
	// one has let go of everything, and nothing finds the old one meanwhile.
	struct SlowModule : FakeModule
	{
		SlowModule(std::promise<void> &dying, std::shared_future<void> proceed, bool &done)
			: FakeModule(Module::MODULE_TOUCH, "dido.touch.slow"), dying(dying), proceed(proceed), done(done) {}
		~SlowModule() override
		{
			dying.set_value();
			proceed.wait();
			// Set after the wait, as the last step of this destructor, so the creator can tell
			// whether the old module had finished.
			done = true;
		}
		std::promise<void> &dying;
		std::shared_future<void> proceed;
		bool &done;
	};

	std::promise<void> dying, proceed;
	bool oldDone = false, oldDoneAtCreation = false;
	SlowModule *old = new SlowModule(dying, proceed.get_future().share(), oldDone);
	Module::registerInstance(old);
	std::thread lastRelease([old] { old->release(); });
	dying.get_future().wait();
	EXPECT_EQ(Module::getInstance<FakeModule>(Module::MODULE_TOUCH), nullptr);

	// The async policy guarantees a separate thread. The opener blocks until proceed is set, and
	// this thread is the one that sets it.
	auto opened = std::async(std::launch::async, [&] {
		return Module::retainOrCreate(Module::MODULE_TOUCH, [&]() -> Module * {
			// Recorded inside the creator, because a check after the call could not tell when
			// creation happened.
			oldDoneAtCreation = oldDone;
			return new FakeModule(Module::MODULE_TOUCH, "dido.touch.slow");
		});
	});
	// A timeout is the expected result: the opener is still waiting for the old module.
	EXPECT_EQ(opened.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);

	proceed.set_value();
	lastRelease.join();
	Module *fresh = opened.get();
	EXPECT_TRUE(oldDoneAtCreation);
	EXPECT_EQ(Module::getInstance<FakeModule>(Module::MODULE_TOUCH), fresh);

	// The next opener shares it.
	EXPECT_EQ(Module::retainOrCreate(Module::MODULE_TOUCH, []() -> Module * { return nullptr; }), fresh);
	// One reference from the creation and one for the second opener, so two releases follow. Had
	// the second creator run, its null would have been returned instead.
	EXPECT_EQ(fresh->getReferenceCount(), 2);
	fresh->release();
	fresh->release();
	EXPECT_EQ(Module::getInstance<FakeModule>(Module::MODULE_TOUCH), nullptr);
}

TEST(Module, WhatADyingModuleReleasesNoLongerFindsIt)
{
	// As the graphics module holds the window: when the holder goes first, the
	// held one's destructor must not reach the holder through the registry.
	struct Held : FakeModule
	{
		explicit Held(bool &sawHolder) : FakeModule(Module::MODULE_KEYBOARD, "dido.keyboard.held"), sawHolder(sawHolder) {}
		// Runs inside the holder's destructor, while the holder's base part still exists, and
		// notes whether the registry would still hand it out.
		~Held() override { sawHolder = Module::getInstance<FakeModule>(Module::MODULE_TOUCH) != nullptr; }
		bool &sawHolder;
	};
	struct Holder : FakeModule
	{
		explicit Holder(Module *held) : FakeModule(Module::MODULE_TOUCH, "dido.touch.holder"), held(held) {}
		// Holder takes over the reference passed to it and gives it up here; being the last, it
		// destroys the held module at once.
		~Holder() override { held->release(); }
		Module *held;
	};

	// Starts as true so that the check fails if the held module's destructor does not run.
	bool sawHolder = true;
	Held *held = new Held(sawHolder);
	Holder *holder = new Holder(held);
	Module::registerInstance(held);
	Module::registerInstance(holder);
	// This one release brings down both modules.
	holder->release();
	EXPECT_FALSE(sawHolder);
	EXPECT_EQ(Module::getInstance<FakeModule>(Module::MODULE_KEYBOARD), nullptr);
}

TEST(Module, ProxyOwnsTheModuleReference)
{
	FakeModule *m = new FakeModule(Module::MODULE_TOUCH, "dido.touch.lua");
	{
		LuaState L;
		WrappedModule w = {m, "touch", TYPE_MODULE, textureFunctions, nullptr};
		m->retain(); // the reference the proxy takes over
		luax_register_module(L, w);
		lua_pop(L, 1);
		EXPECT_EQ(L.run("assert(type(dido.touch.poke) == 'function' and type(dido._modules.touch) == 'userdata')"), "");
		EXPECT_EQ(luax_getmodule<FakeModule>(L, TYPE_MODULE), m);
		// The test's own reference plus the one the proxy took over; registering added none.
		EXPECT_EQ(m->getReferenceCount(), 2);
	}
	// Leaving the block closed the state, and with it went the proxy's reference.
	EXPECT_EQ(m->getReferenceCount(), 1);
	m->release();
}

TEST(Reference, KeepsValueAcrossCoroutines)
{
	LuaState L;
	EXPECT_EQ(L.run("return function() return 'kept' end", 1), "");
	// Takes the value off the stack and keeps it in a reference if it has the wanted type.
	Reference *r = luax_refif(L, LUA_TFUNCTION);
	ASSERT_NE(r, nullptr);
	EXPECT_EQ(lua_gettop(L), 0);
	// Nothing on the stack holds the function now, so surviving this collection shows that the
	// reference does.
	EXPECT_EQ(L.run("collectgarbage()"), "");

	lua_State *co = lua_newthread(L);
	// The value goes to the stack of the given coroutine, not to that of the state the reference
	// was made in.
	r->push(co);
	ASSERT_EQ(lua_pcall(co, 0, 1, 0), 0);
	EXPECT_STREQ(lua_tostring(co, -1), "kept");
	lua_pop(co, 1);
	lua_pop(L, 1);
	delete r;

	lua_pushnumber(L, 3);
	// A value of the wrong type yields null, but it is taken off the stack all the same.
	EXPECT_EQ(luax_refif(L, LUA_TFUNCTION), nullptr);
	EXPECT_EQ(lua_gettop(L), 0);
}

TEST(Data, MethodsReadTheBytes)
{
	class Bytes : public Data
	{
	public:
		// Four bytes with a zero in the middle, so code that stops at the first zero would return
		// just "a".
		void *getData() const override { return (void *) "a\0bc"; }
		size_t getSize() const override { return 4; }
	};
	LuaState L;
	w_Data_open(L);
	Bytes *b = new Bytes();
	luax_pushtype(L, TYPE_DATA, b);
	b->release();
	lua_setglobal(L, "d");
	EXPECT_EQ(L.run("assert(d:getString() == 'a\\0bc' and d:getSize() == 4 and type(d:getPointer()) == 'userdata')"), "");
	// Called with a dot, the number takes the place of the object and must fail the type check.
	EXPECT_EQ(L.run("d.getSize(5)"), "test:1: bad argument #1 to 'getSize' (Data expected, got number)");
}

TEST(Runtime, IoGuardTurnsExceptionsIntoNilAndMessage)
{
	LuaState L;
	// Success pushes nothing and returns 0.
	EXPECT_EQ(luax_catchio(L, []() {}), 0);
	EXPECT_EQ(lua_gettop(L), 0);

	// The 2 is the number of values pushed, nil and the message, so a wrapper can return it
	// directly as its result count.
	EXPECT_EQ(luax_catchio(L, []() { throw Exception("Could not open file %s.", "a.txt"); }), 2);
	ASSERT_EQ(lua_gettop(L), 2);
	EXPECT_TRUE(lua_isnil(L, 1));
	EXPECT_STREQ(lua_tostring(L, 2), "Could not open file a.txt.");
}

TEST(Runtime, GuardRunsItsCleanupBeforeRaising)
{
	LuaState L;
	// Static because the captureless lambdas below can reach no locals of the test.
	static Probe *held;
	static bool cleanedBeforeRaise;
	lua_pushcfunction(L, [](lua_State *L) -> int {
		held = new Probe();
		// Raising the Lua error does not return here, so the cleanup has to run first; its
		// argument tells it that the body failed.
		luax_catchexcept(L, []() { throw Exception("bad"); }, [](bool failed) {
			cleanedBeforeRaise = failed;
			held->release();
		});
		return 0;
	});
	lua_setglobal(L, "fails");

	int before = Probe::live;
	// The message stands as raised, without a position.
	EXPECT_EQ(L.run("fails()"), "bad");
	EXPECT_TRUE(cleanedBeforeRaise);
	EXPECT_EQ(Probe::live, before);
}

TEST(Runtime, PushNewHandsTheReferenceToLua)
{
	static_assert(!std::is_convertible<Probe *, StrongRef<Probe>>::value, "retaining a raw pointer is spelled out");

	LuaState L;
	luax_register_type(L, TYPE_DATA, "Data", noFunctions, nullptr);
	int before = Probe::live;
	Probe *p = new Probe();
	luax_pushnew(L, TYPE_DATA, p);
	// luax_pushnew takes over the caller's reference, so the count stays 1 where luax_pushtype
	// would make it 2.
	EXPECT_EQ(p->getReferenceCount(), 1);
	lua_settop(L, 0);
	lua_gc(L, LUA_GCCOLLECT, 0);
	// Collecting the proxy destroyed the object, so no reference was left behind.
	EXPECT_EQ(Probe::live, before);
}

TEST(Runtime, EmbeddedChunks)
{
	LuaState L;
	EXPECT_NE(luax_loadembedded(L, "no-such.lua", "nothing.lua"), 0);
	EXPECT_STREQ(lua_tostring(L, -1), "embedded chunk nothing.lua is missing");
	lua_settop(L, 0);

	// A wrapper chunk runs with the table on top and the FFI functions.
	static int ffifuncs;
	lua_newtable(L);
	lua_pushcfunction(L, [](lua_State *L) -> int {
		lua_pushlightuserdata(L, &ffifuncs);
		luax_runembedded(L, "no-such.lua", "wrap_Nothing.lua", 1);
		return 0;
	});
	lua_setglobal(L, "run");
	EXPECT_EQ(L.run("run()"), "embedded chunk wrap_Nothing.lua is missing");
	// Loading leaves the compiled chunk on the stack as a function without running it.
	EXPECT_EQ(luax_loadembedded(L, "boot.lua", "boot.lua"), 0);
	EXPECT_EQ(lua_type(L, -1), LUA_TFUNCTION);
}
