#include "LuaThread.h"
#include "common/runtime.h"
#include "common/Module.h"
#include "Channel.h"
#include "modules/event/Event.h"

#include <chrono>
#include <map>

extern "C" int luaopen_dido(lua_State *L);

namespace dido
{
namespace thread
{

namespace
{

// The modules every thread state starts with. Run protected: a module that
// fails to open is the run's error, not a panic of the new state.
int openModules(lua_State *L)
{
	luax_preload(L, luaopen_dido, "dido");
	luax_require(L, "dido");
	lua_pop(L, 1);
	luax_require(L, "dido.thread");
	lua_pop(L, 1);
	luax_require(L, "dido.filesystem");
	lua_pop(L, 1);
	return 0;
}

// Stack: the loaded chunk, then the arguments as a light userdata. Pushing a
// Variant can raise a Lua error too, so this runs protected as well.
int runChunk(lua_State *L)
{
	std::vector<Variant> *args = (std::vector<Variant> *) lua_touserdata(L, 2);
	lua_settop(L, 1);

	int n = (int) args->size();
	luaL_checkstack(L, n, "too many thread arguments");
	for (const Variant &v : *args)
		v.toLua(L);
	args->clear();

	lua_call(L, n, 0);
	return 0;
}

// The message of a failed load or run. An error value that is not text still
// fails the run, so it gets a text of its own rather than an empty one.
std::string errorText(lua_State *L)
{
	if (lua_isstring(L, -1))
		return luax_tostring(L, -1);
	return std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
}

// How many runs of each boot cycle are still going. Never destroyed: runs may
// still end as the process exits.
struct Runs
{
	MutexRef mutex;
	ConditionalRef ended;
	std::map<uint64_t, int> running;
};

Runs &runs()
{
	static Runs *r = new Runs;
	return *r;
}

void addRun(uint64_t cycle)
{
	Runs &r = runs();
	Lock lock(r.mutex);
	r.running[cycle]++;
}

void removeRun(uint64_t cycle)
{
	Runs &r = runs();
	Lock lock(r.mutex);
	auto it = r.running.find(cycle);
	if (it != r.running.end() && --it->second == 0)
		r.running.erase(it);
	r.ended->broadcast();
}

} // anonymous

LuaThread::LuaThread(const std::string &name, Data *code)
	: code(code)
	, name(name)
	, cycle(0)
{
	threadName = name;
}

LuaThread::~LuaThread()
{
}

bool LuaThread::start(const std::vector<Variant> &newArgs)
{
	// Under the lock and only when idle: the run takes its arguments under
	// the same lock, so they are never replaced while it reads them. Lock
	// order: this mutex, then the OS thread's own inside start().
	Lock lock(mutex);

	if (isRunning())
		return false;

	args = newArgs;
	error.clear();

	// Counted before the OS thread can run, so an end of the cycle that comes
	// meanwhile waits for it.
	uint64_t starter = event::Event::getCallerCycle();
	addRun(starter);
	cycle = starter;
	if (Threadable::start())
		return true;
	removeRun(starter);
	return false;
}

namespace
{
[[maybe_unused]] const bool endsWithTheCycle = Module::onBootCycleEnd(LuaThread::endBootCycle);
}

void LuaThread::endBootCycle(uint64_t ended, int timeoutMs)
{
	typedef std::chrono::steady_clock Clock;
	Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
	Channel::endBootCycle(ended, deadline);

	// Only this cycle's runs: one of an earlier cycle that outlived its own
	// wait would otherwise hold up every restart after it.
	Runs &r = runs();
	Lock lock(r.mutex);
	while (r.running.count(ended) != 0)
	{
		auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
		if (left <= 0)
			break;
		r.ended->wait(r.mutex, (int) left);
	}
}


std::string LuaThread::getError() const
{
	Lock lock(mutex);
	return error;
}

void LuaThread::threadFunction()
{
	uint64_t runCycle;
	{
		Lock lock(mutex);
		error.clear();
		runCycle = cycle;
	}
	event::Event::setCallerCycle(runCycle);

	std::string failure;
	lua_State *L = luax_newstate();
	if (L == nullptr)
		failure = "Out of memory.";
	else if (lua_cpcall(L, openModules, nullptr) != 0)
		failure = errorText(L);
	else if (luaL_loadbuffer(L, (const char *) code->getData(), code->getSize(), name.c_str()) != 0)
		failure = errorText(L);
	else
	{
		// A chunk that never loaded keeps its arguments for the next start.
		std::vector<Variant> runArgs;
		{
			Lock lock(mutex);
			runArgs.swap(args);
		}

		lua_pushcfunction(L, runChunk);
		lua_insert(L, -2);
		lua_pushlightuserdata(L, &runArgs);
		if (lua_pcall(L, 2, 0, 0) != 0)
			failure = errorText(L);
	}

	if (L != nullptr)
		lua_close(L);

	if (!failure.empty())
	{
		{
			Lock lock(mutex);
			error = failure;
		}
		onError(failure);
	}

	event::Event::setCallerCycle(0);
	removeRun(runCycle);
}

void LuaThread::onError(const std::string &message)
{
	// Held while pushing: the main thread may be closing its last state.
	Module *module = Module::retainInstance(Module::MODULE_EVENT);
	if (module == nullptr)
		return;

	event::Event *events = static_cast<event::Event *>(module);

	Proxy self = {TYPE_THREAD, this};
	std::vector<Variant> vargs;
	vargs.emplace_back(TYPE_THREAD, (void *) &self);
	vargs.emplace_back(message.data(), message.size());

	event::Message *msg = new event::Message("threaderror", vargs);
	events->push(msg);
	msg->release();

	module->release();
}

} // thread
} // dido
