#include "Event.h"
#include "sdl/Event.h"
#include "common/backends.h"
#include "common/runtime.h"

namespace dido
{
namespace event
{

Message::Message(const std::string &name, const std::vector<Variant> &args)
	: name(name)
	, args(args)
{
}

Message::Message(const std::string &name, std::vector<Variant> &&args)
	: name(name)
	, args(std::move(args))
{
}

Message::~Message()
{
}

int Message::toLua(lua_State *L) const
{
	luaL_checkstack(L, (int) args.size() + 1, "too many event arguments");
	luax_pushstring(L, name);
	for (const Variant &v : args)
		v.toLua(L);
	return (int) args.size() + 1;
}

Message *Message::fromLua(lua_State *L, int n)
{
	std::string name = luax_checkstring(L, n);
	std::vector<Variant> vargs;
	int bad = 0;

	int top = lua_gettop(L);
	for (int i = n + 1; i <= top; i++)
	{
		if (lua_isnoneornil(L, i))
			break;

		vargs.push_back(Variant::fromLua(L, i, true));
		if (vargs.back().getKind() == Variant::KIND_UNKNOWN)
		{
			bad = i;
			break;
		}
	}

	if (bad != 0)
	{
		vargs.clear();
		luaL_error(L, "Argument %d can't be stored safely\nExpected boolean, number, string or userdata.", bad);
		return nullptr;
	}

	return new Message(name, vargs);
}

Event::Event()
{
}

Event::~Event()
{
	// Not the back end's clear: it is gone by now.
	Event::clear();
}

namespace
{

// Zero for every thread but a Lua thread's run.
thread_local uint64_t callerCycle = 0;

} // anonymous

uint64_t Event::getCallerCycle()
{
	return callerCycle != 0 ? callerCycle : Module::getBootCycle();
}

void Event::setCallerCycle(uint64_t cycle)
{
	callerCycle = cycle;
}

void Event::push(Message *msg)
{
	if (msg == nullptr)
		return;

	uint64_t cycle = getCallerCycle();
	thread::Lock lock(mutex);
	msg->retain();
	queue.push({msg, cycle});
}

bool Event::poll(Message *&msg)
{
	// Released after the lock: a message may hold the last reference to an
	// object whose destructor takes other locks.
	std::vector<Message *> stale;
	bool found = false;
	{
		uint64_t current = Module::getBootCycle();
		thread::Lock lock(mutex);
		while (!queue.empty() && !found)
		{
			Queued front = queue.front();
			queue.pop();
			if (front.cycle == current)
			{
				msg = front.msg;
				found = true;
			}
			else
				stale.push_back(front.msg);
		}
	}
	for (Message *m : stale)
		m->release();
	return found;
}

void Event::clear()
{
	thread::Lock lock(mutex);
	while (!queue.empty())
	{
		queue.front().msg->release();
		queue.pop();
	}
}

namespace
{

const Backend<Event> backends[] = {
	{"sdl", newInstance<sdl::Event, Event>},
};

} // anonymous

Event *Event::create()
{
	return startFirstBackend("event", backends);
}

} // event
} // dido
