#pragma once

// dido.event: one first-in first-out queue of named messages that any thread
// may push into and the main thread polls; the system's own events (window,
// keys, touches, dropped files) are translated into it by the back end.
// Back ends: sdl (SDL2's event queue).
// Depends on: common (Variant, the thread primitives), platform (lifecycle
// notifications), filesystem (dropped files), touch and window (their state
// follows the translated events).

#include "common/Module.h"
#include "common/Object.h"
#include "common/Variant.h"
#include "common/threads.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <queue>
#include <string>
#include <vector>

struct lua_State;

namespace dido
{
namespace event
{

// One named event with its arguments. Never changed after construction, so
// it can cross threads. An event the engine translates costs no allocation
// of its own: its name is interned once, its arguments (up to six) live in
// the message, and the message's memory is reused by the next one made on
// the same thread.
class Message : public Object
{
public:
	// A name interned for the life of the process, which every message of
	// that name shares.
	class Name
	{
	public:
		const std::string &str() const { return *text; }

	private:
		friend class Message;
		explicit Name(const std::string *text) : text(text) {}
		const std::string *text;
	};

	// The arguments in order, without a copy.
	class Arguments
	{
	public:
		Arguments(const Variant *first, size_t count) : first(first), count(count) {}
		size_t size() const { return count; }
		bool empty() const { return count == 0; }
		const Variant &operator[](size_t i) const { return first[i]; }
		const Variant *begin() const { return first; }
		const Variant *end() const { return first + count; }

	private:
		const Variant *first;
		size_t count;
	};

	// The same name every time for the same text. For the engine's own
	// names: a name interned is never freed.
	static Name intern(const char *name);

	// A new message (owned by the caller) in memory a message on this thread
	// let go, when there is some.
	static Message *create(Name name, std::initializer_list<Variant> args = {});

	Message(Name name, std::initializer_list<Variant> args = {});
	Message(const std::string &name, const std::vector<Variant> &args = std::vector<Variant>());
	Message(const std::string &name, std::vector<Variant> &&args);
	virtual ~Message();

	const std::string &getName() const { return *name; }
	Arguments getArguments() const { return Arguments(args, count); }

	// Pushes the name, then each argument; returns how many values were pushed.
	int toLua(lua_State *L) const;

	// A new message (owned by the caller) from the name at stack index n and
	// the values after it, up to the first nil.
	static Message *fromLua(lua_State *L, int n);

	// The memory a message let go is kept for the next create on this thread.
	static void *operator new(size_t size);
	static void *operator new(size_t, void *at) { return at; }
	static void operator delete(void *p, size_t size);

private:
	static const size_t INLINE_ARGUMENTS = 6;

	Variant *inlineArgs() { return reinterpret_cast<Variant *>(storage); }
	// Copies the arguments in; up to six are made in storage.
	void copy(const Variant *first, size_t n);

	// The interned name, or ownName.
	const std::string *name;
	const std::string ownName;
	size_t count = 0;
	// The first count of storage, or moreArgs when there are more.
	Variant *args = inlineArgs();
	alignas(Variant) unsigned char storage[INLINE_ARGUMENTS * sizeof(Variant)];
	std::vector<Variant> moreArgs;
};

// The event module: a first-in first-out queue of messages that any thread
// may push into and the main thread polls.
class Event : public Module
{
public:
	// The one creation point: the first of the module's back ends that starts.
	static Event *create();

	virtual ~Event();

	ModuleType getModuleType() const override { return MODULE_EVENT; }

	// Queues the message with a reference of the queue's own, marked with the
	// boot cycle the pushing thread works for.
	void push(Message *msg);
	// Queues the messages in order under one lock, taking over the caller's
	// reference to each, marked as push marks them.
	void pushAdopted(Message *const *msgs, size_t count);
	// Takes the front message, whose reference passes to the caller; false when
	// empty. Messages of an earlier boot cycle are dropped on the way: a
	// restarted game never meets what the last one's threads or platform
	// events left behind.
	bool poll(Message *&msg);

	// Drops every queued message.
	virtual void clear();
	// Queues every pending platform event.
	virtual void pump() = 0;
	// Blocks for one platform event and returns it unqueued (owned by the
	// caller), or null.
	virtual Message *wait() = 0;

	// The boot cycle the calling thread works for: a Lua thread's is the one
	// that started it (set on its own OS thread as its run begins), any other
	// thread's is the current one. Zero sets the current one again.
	static uint64_t getCallerCycle();
	static void setCallerCycle(uint64_t cycle);

protected:
	Event();

	struct Queued
	{
		Message *msg;
		uint64_t cycle;
	};

	thread::MutexRef mutex;
	std::queue<Queued> queue;
};

} // event
} // dido
