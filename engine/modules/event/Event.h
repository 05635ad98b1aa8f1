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

	// Queues the message with a reference of the queue's own.
	void push(Message *msg);
	// Takes the front message, whose reference passes to the caller; false when empty.
	bool poll(Message *&msg);

	// Drops every queued message.
	virtual void clear();
	// Queues every pending platform event.
	virtual void pump() = 0;
	// Blocks for one platform event and returns it unqueued (owned by the
	// caller), or null.
	virtual Message *wait() = 0;

protected:
	Event();

	thread::MutexRef mutex;
	std::queue<Message *> queue;
};

} // event
} // dido
