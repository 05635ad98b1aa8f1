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

#include <cstdint>
#include <queue>
#include <string>
#include <vector>

struct lua_State;

namespace dido
{
namespace event
{

// One named event with its arguments. Never changed after construction, so
// it can cross threads.
class Message : public Object
{
public:
	Message(const std::string &name, const std::vector<Variant> &args = std::vector<Variant>());
	// Takes the list over: the event translation makes one per event.
	Message(const std::string &name, std::vector<Variant> &&args);
	virtual ~Message();

	const std::string &getName() const { return name; }
	const std::vector<Variant> &getArguments() const { return args; }

	// Pushes the name, then each argument; returns how many values were pushed.
	int toLua(lua_State *L) const;

	// A new message (owned by the caller) from the name at stack index n and
	// the values after it, up to the first nil.
	static Message *fromLua(lua_State *L, int n);

private:
	const std::string name;
	const std::vector<Variant> args;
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
