// Channel throughput from a producer thread to the main thread: a dido.thread
// pushing from its own Lua state while the main Lua state demands, beside a
// plain std::mutex + std::condition_variable + std::deque bound to Lua as
// bare C functions on a userdata, driven by the same Lua loops from a plain
// Lua state on a std::thread: both sides read the values out of Lua and make
// them again at the other end. The native Channel between two std::threads is
// shown beside the plain queue between two std::threads, to tell the queue's
// cost from the Lua ends'. Each figure is the time per message against the
// plain queue's.
#include "common/runtime.h"
#include "common/Variant.h"
#include "modules/thread/Channel.h"
#include "compare.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern "C" int luaopen_dido(lua_State *L);

using namespace dido;

namespace
{

typedef std::chrono::steady_clock Clock;

double seconds(Clock::time_point since)
{
	return std::chrono::duration<double>(Clock::now() - since).count();
}

enum Kind
{
	KIND_NUMBERS,
	KIND_STRINGS,
	KIND_TABLES
};

const char *kindName(Kind k)
{
	return k == KIND_NUMBERS ? "number" : k == KIND_STRINGS ? "string" : "table";
}

const char *PRODUCER = R"(
	local control, out, kind = ...
	local s = ("x"):rep(32)
	local t = {x = 1, y = 2, z = 3}
	while true do
		local n = control:demand()
		if n == 0 then break end
		if kind == "number" then
			for i = 1, n do out:push(i) end
		elseif kind == "string" then
			for i = 1, n do out:push(s) end
		else
			for i = 1, n do out:push(t) end
		end
	end
)";

void check(lua_State *L, int status)
{
	if (status != 0)
		throw bench::Failure(lua_tostring(L, -1));
}

// The consumer of both sides: takes n values and returns what the last one
// holds (the last number, a string's length, the sum of a table's fields).
const char *CONSUME = R"(
	function consume(n)
		control:push(n)
		local demand, v = out.demand
		for i = 1, n do v = demand(out) end
		if type(v) == "table" then return v.x + v.y + v.z end
		return type(v) == "string" and #v or v
	end
)";

// A value a plain C program carries between Lua states: a number, a string,
// or a flat table of those.
struct BareScalar
{
	bool isString = false;
	double number = 0;
	std::string string;
};

struct BareValue
{
	int type = LUA_TNIL;
	BareScalar scalar;
	std::vector<std::pair<BareScalar, BareScalar>> table;
};

bool bareScalar(lua_State *L, int idx, BareScalar &out)
{
	int t = lua_type(L, idx);
	if (t == LUA_TNUMBER)
		out.number = lua_tonumber(L, idx);
	else if (t == LUA_TSTRING)
	{
		size_t len;
		const char *p = lua_tolstring(L, idx, &len);
		out.isString = true;
		out.string.assign(p, len);
	}
	else
		return false;
	return true;
}

void pushBareScalar(lua_State *L, const BareScalar &s)
{
	if (s.isString)
		lua_pushlstring(L, s.string.data(), s.string.size());
	else
		lua_pushnumber(L, s.number);
}

struct BareLuaQueue
{
	std::mutex m;
	std::condition_variable cv;
	std::deque<BareValue> q;
};

int bare_lua_push(lua_State *L)
{
	BareLuaQueue *b = *(BareLuaQueue **) lua_touserdata(L, 1);
	BareValue v;
	v.type = lua_type(L, 2);
	if (v.type == LUA_TTABLE)
	{
		lua_pushnil(L);
		while (lua_next(L, 2))
		{
			std::pair<BareScalar, BareScalar> kv;
			if (!bareScalar(L, -2, kv.first) || !bareScalar(L, -1, kv.second))
				return luaL_error(L, "flat table expected");
			v.table.push_back(std::move(kv));
			lua_pop(L, 1);
		}
	}
	else if (!bareScalar(L, 2, v.scalar))
		return luaL_argerror(L, 2, "number, string or flat table expected");
	{
		std::lock_guard<std::mutex> l(b->m);
		b->q.push_back(std::move(v));
	}
	b->cv.notify_one();
	return 0;
}

int bare_lua_demand(lua_State *L)
{
	BareLuaQueue *b = *(BareLuaQueue **) lua_touserdata(L, 1);
	BareValue v;
	{
		std::unique_lock<std::mutex> l(b->m);
		b->cv.wait(l, [b] { return !b->q.empty(); });
		v = std::move(b->q.front());
		b->q.pop_front();
	}
	if (v.type == LUA_TTABLE)
	{
		lua_createtable(L, 0, (int) v.table.size());
		for (const auto &kv : v.table)
		{
			pushBareScalar(L, kv.first);
			pushBareScalar(L, kv.second);
			lua_rawset(L, -3);
		}
	}
	else
		pushBareScalar(L, v.scalar);
	return 1;
}

void pushBareQueue(lua_State *L, BareLuaQueue *q)
{
	*(BareLuaQueue **) lua_newuserdata(L, sizeof(BareLuaQueue *)) = q;
	if (luaL_newmetatable(L, "bare.LuaQueue"))
	{
		lua_pushvalue(L, -1);
		lua_setfield(L, -2, "__index");
		lua_pushcfunction(L, bare_lua_push);
		lua_setfield(L, -2, "push");
		lua_pushcfunction(L, bare_lua_demand);
		lua_setfield(L, -2, "demand");
	}
	lua_setmetatable(L, -2);
}

// One timed round of the consumer: the state's consume(n) takes n values;
// what the last one held is kept.
double timedConsume(lua_State *L, int n, double &last)
{
	lua_getglobal(L, "consume");
	lua_pushinteger(L, n);
	Clock::time_point start = Clock::now();
	check(L, lua_pcall(L, 1, 1, 0));
	double t = seconds(start);
	last = lua_tonumber(L, -1);
	lua_pop(L, 1);
	return t;
}

// The same loops over the plain queue: the producer's chunk in a plain Lua
// state on a std::thread, the consumer in another.
struct BareLuaRun
{
	BareLuaQueue control, out;
	lua_State *producer;
	lua_State *L;
	std::thread thread;

	explicit BareLuaRun(Kind kind)
		// Interpreted, as the engine's states are.
		: producer(luax_newstate())
		, L(luax_newstate())
	{
		check(producer, luaL_loadstring(producer, PRODUCER));
		pushBareQueue(producer, &control);
		pushBareQueue(producer, &out);
		lua_pushstring(producer, kindName(kind));
		thread = std::thread([this] { check(producer, lua_pcall(producer, 3, 0, 0)); });

		pushBareQueue(L, &control);
		lua_setglobal(L, "control");
		pushBareQueue(L, &out);
		lua_setglobal(L, "out");
		check(L, luaL_dostring(L, CONSUME));
	}

	~BareLuaRun()
	{
		lua_getglobal(L, "control");
		lua_getfield(L, -1, "push");
		lua_insert(L, -2);
		lua_pushinteger(L, 0);
		check(L, lua_pcall(L, 2, 0, 0));
		thread.join();
		lua_close(producer);
		lua_close(L);
	}

	double last = 0;
	double run(int n) { return timedConsume(L, n, last); }
};

// The producer runs as a dido.thread; the main state consumes.
struct EngineRun
{
	lua_State *L;

	explicit EngineRun(Kind kind)
		: L(luax_newstate())
	{
		luax_preload(L, luaopen_dido, "dido");
		std::string setup = std::string(R"(
			require("dido")
			require("dido.thread")
			require("dido.filesystem")
			control = dido.thread.newChannel()
			out = dido.thread.newChannel()
			producer = dido.thread.newThread(...)
			producer:start(control, out, ")") + kindName(kind) + R"(")
			function stop()
				control:push(0)
				producer:wait()
				assert(producer:getError() == nil, producer:getError())
			end
		)";
		check(L, luaL_loadstring(L, setup.c_str()));
		lua_pushstring(L, PRODUCER);
		check(L, lua_pcall(L, 1, 0, 0));
		check(L, luaL_dostring(L, CONSUME));
	}

	~EngineRun()
	{
		lua_getglobal(L, "stop");
		check(L, lua_pcall(L, 0, 0, 0));
		lua_close(L);
	}

	double last = 0;
	double run(int n) { return timedConsume(L, n, last); }
};

// A producer std::thread that sends n values each time it is asked.
template <typename Queue>
struct Producer
{
	std::mutex m;
	std::condition_variable cv;
	int request = -1;
	std::thread thread;

	explicit Producer(Queue &queue)
	{
		thread = std::thread([this, &queue] {
			while (true)
			{
				int n;
				{
					std::unique_lock<std::mutex> l(m);
					cv.wait(l, [this] { return request >= 0; });
					n = request;
					request = -1;
				}
				if (n == 0)
					break;
				for (int i = 0; i < n; i++)
					queue.produce(i);
			}
		});
	}

	void ask(int n)
	{
		{
			std::lock_guard<std::mutex> l(m);
			request = n;
		}
		cv.notify_one();
	}

	~Producer()
	{
		ask(0);
		thread.join();
	}
};

// The baseline: the values a game would send, in a locked deque.
template <typename T>
struct StdQueue
{
	std::mutex m;
	std::condition_variable cv;
	std::deque<T> q;
	T (*make)(int);

	explicit StdQueue(T (*make)(int)) : make(make) {}

	void produce(int i)
	{
		T value = make(i);
		{
			std::lock_guard<std::mutex> l(m);
			q.push_back(std::move(value));
		}
		cv.notify_one();
	}

	T consume()
	{
		std::unique_lock<std::mutex> l(m);
		cv.wait(l, [this] { return !q.empty(); });
		T value = std::move(q.front());
		q.pop_front();
		return value;
	}
};

// What a plain program's queue between threads carries when it may hold
// any of a channel's kinds: the kind, then the value.
struct Tagged
{
	int kind = LUA_TNIL;
	double number = 0;
	std::string string;
};

Tagged makeNumber(int i)
{
	Tagged t;
	t.kind = LUA_TNUMBER;
	t.number = i;
	return t;
}

double baselineRun(StdQueue<Tagged> &queue, Producer<StdQueue<Tagged>> &producer, int n, double &last)
{
	Clock::time_point start = Clock::now();
	producer.ask(n);
	for (int i = 0; i < n; i++)
	{
		Tagged t = queue.consume();
		if (t.kind == LUA_TNUMBER)
			last = t.number;
	}
	return seconds(start);
}

// The engine's queue alone, carrying Variants between std::threads.
struct NativeChannel
{
	thread::Channel *channel = new thread::Channel();
	Kind kind;

	explicit NativeChannel(Kind kind) : kind(kind) {}
	~NativeChannel() { channel->release(); }

	void produce(int i)
	{
		switch (kind)
		{
		case KIND_NUMBERS:
			channel->push(Variant((double) i));
			break;
		case KIND_STRINGS:
			channel->push(Variant(std::string(32, 'x').c_str(), 32));
			break;
		case KIND_TABLES:
		{
			Variant::Pairs *pairs = new Variant::Pairs();
			pairs->emplace_back(Variant("x", 1), Variant(1.0));
			pairs->emplace_back(Variant("y", 1), Variant(2.0));
			pairs->emplace_back(Variant("z", 1), Variant(3.0));
			channel->push(Variant(pairs));
			break;
		}
		}
	}
};

double nativeRun(NativeChannel &queue, Producer<NativeChannel> &producer, int n, double &last)
{
	Clock::time_point start = Clock::now();
	producer.ask(n);
	for (int i = 0; i < n; i++)
	{
		Variant v;
		queue.channel->demand(&v);
		if (v.getKind() == Variant::KIND_NUMBER)
			last = v.getNumber();
	}
	return seconds(start);
}

// Throughput goal: at least half the plain queue's rate, so at most twice its time.
bench::Figure figure(const char *name, int n)
{
	bench::Figure f;
	f.name = name;
	f.items = n;
	f.unit = "msg";
	f.goal = 2.0;
	f.turns = 31;
	return f;
}

// Through Lua at both ends, against the plain queue through Lua.
void throughLua(benchmark::State &state, Kind kind, int n, const char *name)
{
	EngineRun engineRun(kind);
	BareLuaRun bareRun(kind);
	bench::compare(state, figure(name, n), [&] { return engineRun.run(n); }, [&] { return bareRun.run(n); },
		[&] { return bench::same("the last message", engineRun.last, bareRun.last); });
}

void BM_ChannelNumbers(benchmark::State &state)
{
	throughLua(state, KIND_NUMBERS, 100000, "channel numbers, thread to thread");
}
DIDO_FIGURE(BM_ChannelNumbers);

void BM_ChannelStrings32(benchmark::State &state)
{
	throughLua(state, KIND_STRINGS, 100000, "channel 32-byte strings, thread to thread");
}
DIDO_FIGURE(BM_ChannelStrings32);

void BM_ChannelSmallTables(benchmark::State &state)
{
	throughLua(state, KIND_TABLES, 20000, "channel small tables, thread to thread");
}
DIDO_FIGURE(BM_ChannelSmallTables);

// The queue alone, Variants between two std::threads against the plain
// queue of tagged values between two std::threads: what the Lua ends add is
// the rest.
void BM_NativeChannelNumbers(benchmark::State &state)
{
	const int n = 100000;
	StdQueue<Tagged> queue(makeNumber);
	Producer<StdQueue<Tagged>> producer(queue);
	NativeChannel nativeQueue(KIND_NUMBERS);
	Producer<NativeChannel> nativeProducer(nativeQueue);
	double engineLast = -1, rawLast = -1;
	bench::compare(state, figure("native Channel numbers (no Lua)", n),
		[&] { return nativeRun(nativeQueue, nativeProducer, n, engineLast); },
		[&] { return baselineRun(queue, producer, n, rawLast); },
		[&] { return bench::same("the last message", engineLast, rawLast); });
}
DIDO_FIGURE(BM_NativeChannelNumbers);

} // anonymous
