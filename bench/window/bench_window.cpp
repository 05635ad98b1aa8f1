// Events from SDL's queue to the game's Lua callbacks: the engine's pump, the
// boot loop's poll and a handler per event, beside a C loop of SDL_PollEvent
// reading the same fields (and the engine's translation and queue alone,
// without Lua, beside the same loop). And the time to make the window with
// its GL context, beside a plain SDL program making the same window and
// context. In turns; wall time, as SDL and the driver may use threads.
#include "common/runtime.h"
#include "modules/window/Window.h"
#include "modules/event/Event.h"
#include "compare.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int luaopen_dido(lua_State *L);

using namespace dido;

namespace
{

const int BATCH = 1000;

// The events of a busy frame: fingers and the mouse moving, now and then a button.
void pushBatch()
{
	for (int i = 0; i < BATCH; i++)
	{
		SDL_Event e = {};
		switch (i % 4)
		{
		case 0:
			e.type = SDL_FINGERMOTION;
			e.tfinger.fingerId = 1;
			e.tfinger.x = 0.5f;
			e.tfinger.y = 0.25f;
			e.tfinger.pressure = 1;
			break;
		case 1:
		case 2:
			e.type = SDL_MOUSEMOTION;
			e.motion.x = i;
			e.motion.y = i / 2;
			e.motion.xrel = 1;
			break;
		default:
			e.type = i % 8 == 3 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
			e.button.button = SDL_BUTTON_LEFT;
			break;
		}
		SDL_PushEvent(&e);
	}
}

const char *LOOP = R"(
	require("dido.window")
	require("dido.touch")
	require("dido.event")
	local sum = 0
	local handlers = {
		touchmoved = function(id, x, y, dx, dy, p) sum = sum + x end,
		mousemoved = function(x, y, dx, dy, t) sum = sum + x end,
		mousepressed = function(x, y, b, t) sum = sum + b end,
		mousereleased = function(x, y, b, t) sum = sum + b end,
	}
	local pump, poll = dido.event.pump, dido.event.poll
	return function()
		pump()
		for name, a, b, c, d, e, f in poll() do
			handlers[name](a, b, c, d, e, f)
		end
		return sum
	end
)";

// A Lua state running the boot loop's shape over the engine's event queue.
struct EventLoop
{
	lua_State *L = nullptr;
	int frame = LUA_NOREF;
	event::Event *queue = nullptr;
	long checksum = 0;

	explicit EventLoop(benchmark::State &state)
	{
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		L = luax_newstate();
		luax_preload(L, luaopen_dido, "dido");
		luax_require(L, "dido");
		lua_pop(L, 1);
		if (luaL_loadstring(L, LOOP) != 0 || lua_pcall(L, 0, 1, 0) != 0)
		{
			state.SkipWithError(lua_tostring(L, -1));
			return;
		}
		frame = luaL_ref(L, LUA_REGISTRYINDEX);
		queue = Module::getInstance<event::Event>(Module::MODULE_EVENT);
	}

	~EventLoop()
	{
		benchmark::DoNotOptimize(checksum);
		luaL_unref(L, LUA_REGISTRYINDEX, frame);
		lua_close(L);
	}

	bool ready() const { return frame != LUA_NOREF && queue != nullptr; }

	double lua()
	{
		pushBatch();
		return bench::timeOf([&] {
			lua_rawgeti(L, LUA_REGISTRYINDEX, frame);
			lua_call(L, 0, 1);
			checksum += (long) lua_tonumber(L, -1);
			lua_pop(L, 1);
		});
	}

	// The engine's own part: translation and the queue, no Lua.
	double native()
	{
		pushBatch();
		return bench::timeOf([&] {
			queue->pump();
			event::Message *m = nullptr;
			while (queue->poll(m))
			{
				checksum += (long) m->getArguments().size();
				m->release();
			}
		});
	}

	double raw()
	{
		pushBatch();
		return bench::timeOf([&] {
			SDL_Event e;
			while (SDL_PollEvent(&e))
			{
				if (e.type == SDL_FINGERMOTION)
					checksum += (long) e.tfinger.x;
				else if (e.type == SDL_MOUSEMOTION)
					checksum += e.motion.x;
				else
					checksum += e.button.button;
			}
		});
	}
};

// The raw loop translates nothing and makes no Lua values: shown for what
// the engine's part costs per event, with no goal of its own.
bench::Figure eventFigure(const char *name)
{
	bench::Figure f;
	f.name = name;
	f.items = BATCH;
	f.unit = "event";
	f.goal = 0;
	f.turns = 41;
	return f;
}

void BM_EventsToLuaCallbacks(benchmark::State &state)
{
	EventLoop loop(state);
	if (!loop.ready())
		return;
	bench::compare(state, eventFigure("events to Lua callbacks vs SDL_PollEvent"), [&] { return loop.lua(); },
		[&] { return loop.raw(); });
}
DIDO_FIGURE(BM_EventsToLuaCallbacks);

void BM_EventsTranslated(benchmark::State &state)
{
	EventLoop loop(state);
	if (!loop.ready())
		return;
	bench::compare(state, eventFigure("events translated, no Lua, vs SDL_PollEvent"),
		[&] { return loop.native(); }, [&] { return loop.raw(); });
}
DIDO_FIGURE(BM_EventsTranslated);

// The C program's window and context: ES 3.0, RGBA8, stencil 8, double-buffered.
bool plainWindow(int msaa)
{
	SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, msaa > 0);
	SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, msaa);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
	SDL_Window *w = SDL_CreateWindow("bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, SDL_WINDOW_OPENGL);
	if (w == nullptr)
		return false;
	SDL_GLContext c = SDL_GL_CreateContext(w);
	if (c != nullptr)
	{
		SDL_GL_SetSwapInterval(1);
		SDL_GL_DeleteContext(c);
	}
	SDL_DestroyWindow(w);
	return c != nullptr;
}

void BM_WindowAndContext(benchmark::State &state)
{
	int msaa = (int) state.range(0);
	setenv("SDL_VIDEODRIVER", "offscreen", 0);
	setenv("DIDO_GRAPHICS_USE_OPENGLES", "1", 1);

	window::Window *window = window::Window::create();
	window::WindowSettings settings;
	settings.msaa = msaa;

	// A first window tells whether this machine makes one at all.
	if (!window->setWindow(640, 480, &settings))
	{
		state.SkipWithError("no window");
		window->release();
		return;
	}
	window->close();

	bool failed = false;
	auto engine = [&] {
		return bench::timeOf([&] {
			if (!window->setWindow(640, 480, &settings))
				failed = true;
			window->close();
		});
	};
	// The plain program has no fallback: when the samples are refused it
	// tries again without, as an application would.
	auto raw = [&] {
		return bench::timeOf([&] {
			if (!plainWindow(msaa) && !plainWindow(0))
				failed = true;
		});
	};

	bench::Figure f;
	f.name = "window and GL context made, msaa " + std::to_string(msaa);
	f.unit = "window";
	f.turns = 11;
	bench::compare(state, f, engine, raw);
	if (failed)
		state.SkipWithError("no window");
	window->release();
}
DIDO_FIGURE(BM_WindowAndContext)->Arg(0)->Arg(16);

} // anonymous
