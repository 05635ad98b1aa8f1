// Channel throughput from a producer thread to the main thread: a dido.thread
// pushing from its own Lua state while the main Lua state demands, beside a
// plain std::mutex + std::condition_variable + std::deque between two
// std::threads carrying the same values. The native Channel between two
// std::threads is shown too, to tell the queue's cost from the Lua ends'.
// Each figure is the time per message against the plain queue's.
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
	{
		fprintf(stderr, "%s\n", lua_tostring(L, -1));
		abort();
	}
}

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
			function consume(n)
				control:push(n)
				local demand = out.demand
				for i = 1, n do demand(out) end
			end
			function stop()
				control:push(0)
				producer:wait()
				assert(producer:getError() == nil, producer:getError())
			end
		)";
		check(L, luaL_loadstring(L, setup.c_str()));
		lua_pushstring(L, PRODUCER);
		check(L, lua_pcall(L, 1, 0, 0));
	}

	~EngineRun()
	{
		lua_getglobal(L, "stop");
		check(L, lua_pcall(L, 0, 0, 0));
		lua_close(L);
	}

	double run(int n)
	{
		lua_getglobal(L, "consume");
		lua_pushinteger(L, n);
		Clock::time_point start = Clock::now();
		check(L, lua_pcall(L, 1, 0, 0));
		return seconds(start);
	}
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

typedef std::vector<std::pair<std::string, double>> SmallTable;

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

double makeNumber(int i)
{
	return i;
}

std::string makeString(int)
{
	return std::string(32, 'x');
}

SmallTable makeTable(int)
{
	return SmallTable{{"x", 1.0}, {"y", 2.0}, {"z", 3.0}};
}

template <typename T>
double baselineRun(StdQueue<T> &queue, Producer<StdQueue<T>> &producer, int n)
{
	Clock::time_point start = Clock::now();
	producer.ask(n);
	for (int i = 0; i < n; i++)
	{
		T value = queue.consume();
		benchmark::DoNotOptimize(value);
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

double nativeRun(NativeChannel &queue, Producer<NativeChannel> &producer, int n)
{
	Clock::time_point start = Clock::now();
	producer.ask(n);
	for (int i = 0; i < n; i++)
	{
		Variant v;
		queue.channel->demand(&v);
		benchmark::DoNotOptimize(v);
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

template <typename T>
void channelBenchmark(benchmark::State &state, Kind kind, T (*make)(int), int n, const char *through, const char *native)
{
	EngineRun engineRun(kind);
	StdQueue<T> queue(make);
	Producer<StdQueue<T>> producer(queue);
	NativeChannel nativeQueue(kind);
	Producer<NativeChannel> nativeProducer(nativeQueue);

	if (native != nullptr)
		bench::compare(state, figure(native, n), [&] { return nativeRun(nativeQueue, nativeProducer, n); },
			[&] { return baselineRun(queue, producer, n); });
	else
		bench::compare(state, figure(through, n), [&] { return engineRun.run(n); },
			[&] { return baselineRun(queue, producer, n); });
}

void BM_ChannelNumbers(benchmark::State &state)
{
	channelBenchmark<double>(state, KIND_NUMBERS, makeNumber, 100000, "channel numbers, thread to thread", nullptr);
}
DIDO_FIGURE(BM_ChannelNumbers);

void BM_ChannelStrings32(benchmark::State &state)
{
	channelBenchmark<std::string>(state, KIND_STRINGS, makeString, 100000, "channel 32-byte strings, thread to thread", nullptr);
}
DIDO_FIGURE(BM_ChannelStrings32);

void BM_ChannelSmallTables(benchmark::State &state)
{
	channelBenchmark<SmallTable>(state, KIND_TABLES, makeTable, 20000, "channel small tables, thread to thread", nullptr);
}
DIDO_FIGURE(BM_ChannelSmallTables);

// The queue alone, Variants between two std::threads: what the Lua ends add is the rest.
void BM_NativeChannelNumbers(benchmark::State &state)
{
	channelBenchmark<double>(state, KIND_NUMBERS, makeNumber, 100000, nullptr, "native Channel numbers (no Lua)");
}
DIDO_FIGURE(BM_NativeChannelNumbers);

} // anonymous
