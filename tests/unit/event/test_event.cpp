/*
 * Tests the event queue from C++, from Lua and from several threads at once, along with the
 * messages it carries. A pushed message gains a reference for the queue; polling hands that
 * reference to the caller, while clearing the queue or destroying the module drops it. Messages
 * own their arguments, so Probe counts show whether objects inside them are let go. The last cases
 * convert messages from Lua values and back, and vary the number of arguments.
 */
#include "modules/event/sdl/Event.h"
#include "modules/event/wrap_Event.h"
#include "common/StrongRef.h"
#include "testing.h"

#include <gtest/gtest.h>
#include <SDL.h>

#include <string>
#include <thread>
#include <vector>

using namespace dido;
using dido::event::Message;

namespace
{

// Each test gets a fresh module. A test that releases it early must set events to null, or
// TearDown would release it a second time.
struct EventTest : public ::testing::Test
{
	void SetUp() override { events = new event::sdl::Event(); }
	void TearDown() override
	{
		if (events != nullptr)
			events->release();
	}

	// The creator's reference is dropped once the queue holds its own, so the queue is the sole
	// owner when this returns.
	void push(const std::string &name, const std::vector<Variant> &args = {})
	{
		Message *m = new Message(name, args);
		events->push(m);
		m->release();
	}

	event::Event *events = nullptr;
};

// A Variant holding an engine object, as an event argument carries a joystick or a file.
Variant objectVariant(Object *o)
{
	// The proxy lives only for this call. The Variant takes its own reference to the object, so
	// the caller still has to release the one it holds.
	Proxy p = {TYPE_OBJECT, o};
	return Variant(TYPE_OBJECT, &p);
}

} // anonymous

// As a game posts and polls its own events.
TEST(EventLua, QueueThroughTheModule)
{
	LuaState L;
	lua_pushcfunction(L, luaopen_dido_event);
	ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
	lua_setglobal(L, "event");

	// Arguments stop at the first nil, so the 3 pushed after it never arrives. Polling an empty
	// queue yields no values at all, and a push that raises an error must leave nothing queued.
	EXPECT_EQ(L.run(R"(
		local function all()
			local got = {}
			for name, a, b in event.poll() do got[#got + 1] = {name, a, b} end
			return got
		end
		assert(event.push("x", 1, nil, 3) == true)
		assert(event.quit() == true)
		event.quit({code = 3})
		local got = all()
		assert(#got == 3, #got)
		assert(got[1][1] == "x" and got[1][2] == 1 and got[1][3] == nil)
		assert(got[2][1] == "quit" and got[2][2] == nil)
		assert(got[3][1] == "quit" and got[3][2].code == 3)
		assert(select("#", event.poll()()) == 0)
		local ok, err = pcall(event.push, "x", print)
		assert(not ok and err:find("Argument 2 can't be stored safely", 1, true), err)
		assert(#all() == 0)
		event.push("a") event.push("b") event.clear()
		assert(#all() == 0)
	)"), "");

	// wait returns the one platform event it took, unqueued; this one names nothing.
	SDL_Event user = {};
	user.type = SDL_USEREVENT;
	SDL_PushEvent(&user);
	// "kept" is queued before the wait and must still be there afterwards: wait neither returns it
	// nor removes it.
	EXPECT_EQ(L.run(R"(
		event.push("kept")
		assert(select("#", event.wait()) == 0)
		local name = event.poll()()
		assert(name == "kept", name)
	)"), "");
}

TEST_F(EventTest, PollsInPushOrderAndHandsOverTheReference)
{
	EXPECT_STREQ(events->getName(), "dido.event.sdl");
	EXPECT_EQ(events->getModuleType(), Module::MODULE_EVENT);

	Message *m = nullptr;
	EXPECT_FALSE(events->poll(m));
	EXPECT_EQ(m, nullptr);

	Message *a = new Message("a");
	events->push(a);
	EXPECT_EQ(a->getReferenceCount(), 2);
	a->release();
	push("b", {Variant(2.0)});

	ASSERT_TRUE(events->poll(m));
	EXPECT_EQ(m, a);
	// Still 1, not 2: poll passes on the queue's reference rather than adding one, so the caller
	// has to release the message.
	EXPECT_EQ(m->getReferenceCount(), 1);
	m->release();

	ASSERT_TRUE(events->poll(m));
	EXPECT_EQ(m->getName(), "b");
	ASSERT_EQ(m->getArguments().size(), 1u);
	EXPECT_EQ(m->getArguments()[0].getNumber(), 2.0);
	m->release();

	EXPECT_FALSE(events->poll(m));
}

TEST_F(EventTest, FourThreadsPushWhileTheMainThreadPolls)
{
	const int threads = 4;
	const int each = 5000;

	std::vector<std::thread> pushers;
	for (int t = 0; t < threads; t++)
	{
		// Each message carries its thread number and its index. Order is promised only within one
		// thread, so that is all the receiver can check.
		pushers.emplace_back([this, t]() {
			for (int i = 0; i < each; i++)
				push("tick", {Variant((double) t), Variant((double) i)});
		});
	}

	std::vector<int> next(threads, 0);
	int received = 0;
	bool inOrder = true;
	// Runs on the main thread only, so next and received need no lock. After a gap, next[t]
	// continues from the index just seen.
	auto drain = [&]() {
		Message *m = nullptr;
		while (events->poll(m))
		{
			int t = (int) m->getArguments()[0].getNumber();
			int i = (int) m->getArguments()[1].getNumber();
			if (i != next[t])
				inOrder = false;
			next[t] = i + 1;
			received++;
			m->release();
		}
	};

	while (received < threads * each)
	{
		drain();
		std::this_thread::yield();
		// Leaves the loop once the last index of every thread has been seen. If an earlier message
		// was lost, received would never reach 20000; this way the count check below fails instead
		// of the loop running on.
		bool alive = false;
		for (int t = 0; t < threads; t++)
			alive = alive || next[t] < each;
		if (!alive)
			break;
	}
	for (std::thread &p : pushers)
		p.join();
	// A final pass after the join, when no thread can push any more, collects whatever is still
	// queued.
	drain();

	EXPECT_TRUE(inOrder);
	EXPECT_EQ(received, threads * each);
	for (int t = 0; t < threads; t++)
		EXPECT_EQ(next[t], each);
}

TEST_F(EventTest, ClearReleasesWhatMessagesHold)
{
	int before = Probe::live;
	Probe *probe = new Probe();
	push("filedropped", {objectVariant(probe)});
	push("joystickadded", {objectVariant(probe), Variant(true)});
	// One reference for the creator and one for each of the two queued messages. After the
	// creator's release the messages alone keep the probe alive, until clear.
	EXPECT_EQ(probe->getReferenceCount(), 3);
	probe->release();
	EXPECT_EQ(Probe::live, before + 1);

	events->clear();
	EXPECT_EQ(Probe::live, before);

	Message *m = nullptr;
	EXPECT_FALSE(events->poll(m));
}

TEST_F(EventTest, DestroyingTheModuleReleasesQueuedMessages)
{
	int before = Probe::live;
	Probe *probe = new Probe();
	push("threaderror", {objectVariant(probe), Variant("boom", 4)});
	probe->release();

	// This is the last reference to the module, so its destructor runs here with a message still
	// queued.
	events->release();
	events = nullptr;
	EXPECT_EQ(Probe::live, before);
}

TEST_F(EventTest, PushIgnoresNull)
{
	events->push(nullptr);
	Message *m = nullptr;
	EXPECT_FALSE(events->poll(m));
}

namespace
{

// Runs fromLua on the values a chunk returns (the name first).
struct FromLua
{
	// Empty on success; when it is set, message stays null.
	std::string error;
	StrongRef<Message> message;
};

// Message::fromLua raises a Lua error on bad values, so it runs as a C function under lua_pcall.
// The raw pointer it returns still carries the creator's reference, which the caller has to take
// over.
int callFromLua(lua_State *L)
{
	Message *m = Message::fromLua(L, 1);
	lua_pushlightuserdata(L, m);
	return 1;
}

FromLua fromLua(LuaState &L, const std::string &values)
{
	FromLua result;
	// Pushed first so that the chunk's results land above it as its arguments. For "'x', 1, nil,
	// 3" the top is 5, so n is 4. The count relies on the stack being empty on entry, which the
	// lua_settop calls ensure for the next case.
	lua_pushcfunction(L, callFromLua);
	std::string code = "return " + values;
	if (luaL_loadbuffer(L, code.data(), code.size(), "=values") != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0)
	{
		result.error = "bad chunk: " + std::string(lua_tostring(L, -1));
		lua_settop(L, 0);
		return result;
	}
	int n = lua_gettop(L) - 1;
	if (lua_pcall(L, n, 1, 0) != 0)
		result.error = lua_tostring(L, -1);
	else
	{
		Message *m = (Message *) lua_touserdata(L, -1);
		// set adds a reference and the release drops the creator's, leaving result as the only
		// owner.
		result.message.set(m);
		m->release();
	}
	lua_settop(L, 0);
	return result;
}

} // anonymous

TEST(Message, FromLua)
{
	LuaState L;

	struct Case
	{
		const char *values;
		const char *name;
		size_t count;
		const char *error;
	};
	// Argument numbers in the errors count the name as 1. A nil ends the list, so in "'x', 1, nil,
	// print" the function is never reached and the message is accepted. A number is accepted as a
	// name, but a table or nil is not.
	const Case cases[] = {
		{"'x', 1, nil, 3", "x", 1, nullptr},
		{"'x'", "x", 0, nullptr},
		{"'x', nil, 1", "x", 0, nullptr},
		{"'x', true, 'two', {a = 1, {2}}", "x", 3, nullptr},
		{"7, 1", "7", 1, nullptr},
		{"'x', print", nullptr, 0, "Argument 2 can't be stored safely\nExpected boolean, number, string or userdata."},
		{"'x', 1, 2, coroutine.create(print)", nullptr, 0, "Argument 4 can't be stored safely\nExpected boolean, number, string or userdata."},
		{"'x', {f = print}", nullptr, 0, "Argument 2 can't be stored safely"},
		{"'x', 1, nil, print", "x", 1, nullptr},
		{"{}", nullptr, 0, "bad argument #1"},
		{"nil", nullptr, 0, "bad argument #1"},
	};
	for (const Case &c : cases)
	{
		FromLua r = fromLua(L, c.values);
		if (c.error != nullptr)
		{
			EXPECT_NE(r.error.find(c.error), std::string::npos) << c.values << " gave: " << r.error;
			EXPECT_FALSE(r.message) << c.values;
			continue;
		}
		ASSERT_TRUE(r.message) << c.values << " gave: " << r.error;
		EXPECT_EQ(r.message->getName(), c.name) << c.values;
		EXPECT_EQ(r.message->getArguments().size(), c.count) << c.values;
	}
}

TEST(Message, ToLuaPushesNameThenArguments)
{
	LuaState L;
	// An empty Variant in the middle is pushed as nil and keeps its place, so the result is the
	// name plus three values.
	Message m("x", {Variant(1.0), Variant(), Variant("three", 5)});
	EXPECT_EQ(m.toLua(L), 4);
	EXPECT_STREQ(lua_tostring(L, 1), "x");
	EXPECT_EQ(lua_tonumber(L, 2), 1.0);
	EXPECT_TRUE(lua_isnil(L, 3));
	EXPECT_STREQ(lua_tostring(L, 4), "three");
}


// Up to six arguments live in the message, more in a list of their own; a
// message made in the memory of one let go carries only its own.
TEST(Message, ArgumentsWhateverTheirNumber)
{
	LuaState L;
	// Interning equal names gives the same string object, hence the comparison of addresses.
	Message::Name name = Message::intern("x");
	EXPECT_EQ(&Message::intern("x").str(), &name.str());
	for (int round = 0; round < 3; round++)
	{
		std::vector<Message *> made;
		for (size_t n = 0; n <= 9; n++)
		{
			std::vector<Variant> args;
			// Even positions hold a 26-byte string, too long to be stored inline, and odd ones a
			// number that changes with the round, so an argument left over from an earlier message
			// would show.
			for (size_t i = 0; i < n; i++)
				args.push_back(i % 2 ? Variant((double) (i + round)) : Variant("a string longer than short", 26));
			if (n <= 6)
			{
				Message *m = Message::create(name);
				m->release();
			}
			// Odd rounds copy the list and even rounds move it. Each n adds two messages, so its
			// own is at made[2n] and the two-argument one at made[2n + 1].
			made.push_back(round % 2 ? new Message("x", args) : new Message("x", std::move(args)));
			made.push_back(Message::create(name, {Variant((double) n), Variant(true)}));
		}
		for (size_t n = 0; n <= 9; n++)
		{
			Message *m = made[n * 2];
			ASSERT_EQ(m->getArguments().size(), n);
			EXPECT_EQ(m->toLua(L), (int) n + 1);
			for (size_t i = 0; i < n; i++)
			{
				if (i % 2)
					EXPECT_EQ(lua_tonumber(L, (int) i + 2), (double) (i + round)) << n << " " << i;
				else
					EXPECT_STREQ(lua_tostring(L, (int) i + 2), "a string longer than short") << n << " " << i;
			}
			// The checks use absolute slots, with argument i at i + 2, so the stack must be empty
			// before the next message is pushed.
			lua_settop(L, 0);
			Message *c = made[n * 2 + 1];
			EXPECT_EQ(c->getName(), "x");
			ASSERT_EQ(c->getArguments().size(), 2u);
			EXPECT_EQ(c->getArguments()[0].getNumber(), (double) n);
		}
		for (Message *m : made)
			m->release();
	}
}
