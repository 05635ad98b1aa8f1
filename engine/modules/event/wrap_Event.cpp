#include "wrap_Event.h"
#include "Event.h"
#include "common/StrongRef.h"
#include "common/mainthread.h"

namespace dido
{
namespace event
{

namespace
{

// The live module; a Lua state that has these functions holds it.
Event *instance(lua_State *L)
{
	return luax_liveinstance<Event>(L, Module::MODULE_EVENT, "event");
}

// Pushes a message we own a reference to and drops that reference, also when
// pushing raises.
int pushAndRelease(lua_State *L, Message *m)
{
	StrongRef<Message> held = adopt(m);
	return held->toLua(L);
}

int w_poll_i(lua_State *L)
{
	Message *m = nullptr;
	if (instance(L)->poll(m))
		return pushAndRelease(L, m);
	return 0;
}

} // anonymous

int w_pump(lua_State *L)
{
	Event *e = instance(L);
	luax_catchexcept(L, [&]() { e->pump(); });
	return 0;
}

int w_poll(lua_State *L)
{
	lua_pushcclosure(L, w_poll_i, 0);
	return 1;
}

int w_wait(lua_State *L)
{
	Event *e = instance(L);
	Message *m = nullptr;
	luax_catchexcept(L, [&]() { m = e->wait(); });
	if (m != nullptr)
		return pushAndRelease(L, m);
	return 0;
}

int w_push(lua_State *L)
{
	Event *e = instance(L);
	StrongRef<Message> m = adopt(Message::fromLua(L, 1));
	e->push(m.get());
	luax_pushboolean(L, true);
	return 1;
}

int w_clear(lua_State *L)
{
	Event *e = instance(L);
	luax_catchexcept(L, [&]() { e->clear(); });
	return 0;
}

int w_quit(lua_State *L)
{
	Event *e = instance(L);
	static const Message::Name quit = Message::intern("quit");
	Message *m = Message::create(quit, {Variant::fromLua(L, 1, true)});
	e->pushAdopted(&m, 1);
	luax_pushboolean(L, true);
	return 1;
}

static const luaL_Reg functions[] =
{
	{ "pump", w_pump },
	{ "poll", w_poll },
	{ "wait", w_wait },
	{ "push", w_push },
	{ "clear", w_clear },
	{ "quit", w_quit },
	{ nullptr, nullptr }
};

} // event
} // dido

using namespace dido;

DIDO_EXPORT int luaopen_dido_event(lua_State *L)
{
	Module *instance = luax_instantiate(L, Module::MODULE_EVENT, event::Event::create);

	WrappedModule w = {instance, "event", TYPE_EVENT_MODULE, event::functions, nullptr};
	int n = luax_register_module(L, w);

	// Any thread may push and poll; SDL's events belong to the main thread.
	static const char *const sdlFunctions[] = {"pump", "wait", "clear", nullptr};
	luax_mainonly(L, "event", sdlFunctions);
	return n;
}
