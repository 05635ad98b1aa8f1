#include "Event.h"
#include "sdl/Event.h"
#include "common/backends.h"
#include "common/runtime.h"
#include "common/RecursiveMutex.h"

#include <new>
#include <set>

namespace dido
{
namespace event
{

namespace
{

// The memory of the messages a thread let go, for the next it makes. Plain
// data, so that it is still there while the thread's other objects are
// destroyed at its end; the keeper frees the blocks then.
struct FreeBlocks
{
	void *head;
	size_t count;
	bool ended;
};

thread_local FreeBlocks freeBlocks = {nullptr, 0, false};

// What a thread keeps at most: the messages of a busy frame.
const size_t MAX_FREE_BLOCKS = 1024;

struct FreeBlocksKeeper
{
	bool armed = false;

	~FreeBlocksKeeper()
	{
		while (freeBlocks.head != nullptr)
		{
			void *next = *(void **) freeBlocks.head;
			::operator delete(freeBlocks.head);
			freeBlocks.head = next;
		}
		freeBlocks.count = 0;
		freeBlocks.ended = true;
	}
};

thread_local FreeBlocksKeeper freeBlocksKeeper;

} // anonymous

Message *Message::create(Name name, std::initializer_list<Variant> args)
{
	void *block = freeBlocks.head;
	if (block == nullptr)
		return new Message(name, args);
	freeBlocks.head = *(void **) block;
	freeBlocks.count--;
	try
	{
		return new (block) Message(name, args);
	}
	catch (...)
	{
		::operator delete(block);
		throw;
	}
}

__attribute__((noinline)) void *Message::operator new(size_t size)
{
	return ::operator new(size);
}

void Message::operator delete(void *p, size_t size)
{
	if (p == nullptr)
		return;
	if (size != sizeof(Message) || freeBlocks.ended || freeBlocks.count >= MAX_FREE_BLOCKS)
	{
		::operator delete(p);
		return;
	}
	// The first block kept makes sure the thread frees them at its end.
	if (freeBlocks.count == 0)
		freeBlocksKeeper.armed = true;
	*(void **) p = freeBlocks.head;
	freeBlocks.head = p;
	freeBlocks.count++;
}

Message::Name Message::intern(const char *name)
{
	// Never destroyed: messages made as the process ends still name them.
	static thread::RecursiveMutex *mutex = new thread::RecursiveMutex;
	static std::set<std::string> *names = new std::set<std::string>();
	thread::Lock lock(*mutex);
	return Name(&*names->insert(name).first);
}

Message::Message(Name name, std::initializer_list<Variant> list)
	: name(name.text)
{
	copy(list.begin(), list.size());
}

Message::Message(const std::string &name, const std::vector<Variant> &list)
	: name(&ownName)
	, ownName(name)
{
	copy(list.data(), list.size());
}

Message::Message(const std::string &name, std::vector<Variant> &&list)
	: name(&ownName)
	, ownName(name)
{
	if (list.size() > INLINE_ARGUMENTS)
	{
		moreArgs = std::move(list);
		args = moreArgs.data();
		count = moreArgs.size();
		return;
	}
	for (Variant &v : list)
		new (&args[count++]) Variant(std::move(v));
}

void Message::copy(const Variant *first, size_t n)
{
	if (n > INLINE_ARGUMENTS)
	{
		moreArgs.assign(first, first + n);
		args = moreArgs.data();
		count = n;
		return;
	}
	for (; count < n; count++)
		new (&args[count]) Variant(first[count]);
}

Message::~Message()
{
	if (args == inlineArgs())
	{
		for (size_t i = 0; i < count; i++)
			args[i].~Variant();
	}
}

int Message::toLua(lua_State *L) const
{
	luaL_checkstack(L, (int) count + 1, "too many event arguments");
	lua_pushlstring(L, name->data(), name->size());
	for (size_t i = 0; i < count; i++)
		args[i].toLua(L);
	return (int) count + 1;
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

void Event::pushAdopted(Message *const *msgs, size_t count)
{
	uint64_t cycle = getCallerCycle();
	size_t queued = 0;
	try
	{
		thread::Lock lock(mutex);
		for (; queued < count; queued++)
		{
			if (msgs[queued] != nullptr)
				queue.push({msgs[queued], cycle});
		}
	}
	catch (...)
	{
		for (; queued < count; queued++)
		{
			if (msgs[queued] != nullptr)
				msgs[queued]->release();
		}
		throw;
	}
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
