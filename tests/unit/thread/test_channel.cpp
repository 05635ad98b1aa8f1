#include "testing.h"
#include "modules/thread/wrap_ThreadModule.h"

// As a game hands work to its workers and reads their answers.
TEST(ThreadLua, AGameQueuesJobsOnANamedChannel)
{
	LuaState L;
	luaopen_dido_thread(L);
	lua_pop(L, 1);
	EXPECT_EQ(L.run(R"(
		local jobs = dido.thread.getChannel("jobs")
		assert(dido.thread.getChannel("jobs") == jobs)
		jobs:push({level = 3, seed = 99})
		jobs:push("quit")
		assert(jobs:getCount() == 2)
		local job = jobs:pop()
		assert(job.level == 3 and job.seed == 99)
		assert(jobs:demand() == "quit")
		assert(jobs:pop() == nil and jobs:getCount() == 0)
	)"), "");
}

#include "channel_tests.inc"

namespace
{

// A state with dido.thread opened and a channel in the global c.
struct ThreadState : LuaState
{
	ThreadState()
	{
		luaopen_dido_thread(L);
		lua_pop(L, 1);
		EXPECT_EQ(run("c = dido.thread.newChannel()"), "");
	}

	Channel *channel()
	{
		lua_getglobal(L, "c");
		Channel *ch = luax_checktype<Channel>(L, -1, TYPE_CHANNEL);
		lua_pop(L, 1);
		return ch;
	}
};

const char *UNCARRIABLE = "boolean, number, string, dido type, or flat table expected";

} // anonymous

TEST(LuaChannel, ValuesComeBackAsFreshCopies)
{
	ThreadState L;
	EXPECT_EQ(L.run(R"(
		assert(c:pop() == nil and c:peek() == nil and c:getCount() == 0)
		local t = {1, 2, x = {y = "a string longer than fifteen bytes"}}
		c:push(t)
		c:push(nil)
		c:push(false)
		c:push("s")
		assert(c:getCount() == 4)
		local u = c:peek()
		assert(u ~= t and u.x.y == t.x.y and u[2] == 2)
		assert(c:pop().x.y == t.x.y)
		assert(c:getCount() == 3 and c:pop() == nil and c:getCount() == 2)
		assert(c:pop() == false and c:demand() == "s")
		c:push(c)
		assert(c:pop() == c)
	)"), "");
}

TEST(LuaChannel, UncarriableValuesAreArgumentErrors)
{
	ThreadState L;
	const char *values[] = {
		"function() end",
		"coroutine.create(function() end)",
		"{1, {f = print}}",
		"{[print] = 1}",
	};
	for (const char *value : values)
	{
		for (const char *method : {"push", "supply"})
		{
			std::string err = L.run(std::string("c.") + method + "(c, " + value + ")");
			EXPECT_EQ(err, std::string("test:1: bad argument #2 to '") + method + "' (" + UNCARRIABLE + ")") << value;
		}
	}
	// Nothing was queued by the failures.
	EXPECT_EQ(L.channel()->getCount(), 0);
	// As a method call, Lua numbers the arguments after the channel.
	EXPECT_EQ(L.run("c:push(function() end)"), std::string("test:1: bad argument #1 to 'push' (") + UNCARRIABLE + ")");
}

TEST(LuaChannel, PerformAtomicReturnsTheFunctionsResults)
{
	ThreadState L;
	EXPECT_EQ(L.run(R"(
		local a, b, n = c:performAtomic(function(ch, x, y)
			assert(ch == c)
			ch:push(x)
			ch:push(y)
			return ch:pop(), ch:pop(), select("#", ch:getCount())
		end, 1, 2)
		assert(a == 1 and b == 2 and n == 1)
		assert(select("#", c:performAtomic(function() end)) == 0)
		assert(select("#", c:performAtomic(function() return nil, nil end)) == 2)
	)"), "");
	EXPECT_NE(L.run("c:performAtomic(42)").find("function expected, got number"), std::string::npos);
}

// An error inside the function reaches the caller, and the channel is free.
TEST(LuaChannel, PerformAtomicUnlocksOnError)
{
	ThreadState L;
	EXPECT_EQ(L.run(R"(
		local ok, err = pcall(c.performAtomic, c, function(ch) ch:push(1) error("inside") end)
		assert(not ok and err:find("inside", 1, true), err)
		local ok2, obj = pcall(c.performAtomic, c, function() error({code = 7}) end)
		assert(not ok2 and obj.code == 7)
	)"), "");

	Channel *ch = L.channel();
	std::atomic<bool> pushed(false);
	std::thread other([&] {
		ch->push(Variant(2.0));
		pushed = true;
	});
	EXPECT_TRUE(eventually([&] { return pushed.load(); }));
	other.join();
	EXPECT_EQ(ch->getCount(), 2);
}

// demand inside performAtomic waits for another thread's push instead of
// holding the channel for ever.
TEST(LuaChannel, DemandInsidePerformAtomic)
{
	ThreadState L;
	Channel *ch = L.channel();
	std::thread producer([&] {
		settle();
		ch->push(Variant("from the producer", 17));
	});
	EXPECT_EQ(L.run(R"(
		local v = c:performAtomic(function(ch) return ch:demand() end)
		assert(v == "from the producer", v)
	)"), "");
	producer.join();
}

TEST(LuaThreadModule, ChannelsByName)
{
	ThreadState L;
	EXPECT_EQ(L.run(R"(
		local a = dido.thread.getChannel("lua-named")
		local b = dido.thread.getChannel("lua-named")
		assert(a == b and a ~= dido.thread.newChannel())
		assert(a:type() == "Channel" and a:typeOf("Channel"))
		a:push("x")
		assert(b:pop() == "x")
	)"), "");
	EXPECT_EQ(L.run("dido.thread.getChannel()"),
		"test:1: bad argument #1 to 'getChannel' (string expected, got no value)");
}
