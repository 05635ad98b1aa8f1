// Events from SDL's queue to the game's Lua callbacks: the engine's pump, the
// boot loop's poll and a handler per event, beside a C loop of SDL_PollEvent
// reading the same fields. And the time to make the window with its GL
// context, beside a plain SDL program making the same window and context.
// Each reports both figures from the same run and their ratio.
#include "common/runtime.h"
#include "modules/window/Window.h"
#include "modules/event/Event.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

extern "C" int luaopen_dido(lua_State *L);

using namespace dido;

namespace
{

typedef std::chrono::steady_clock Clock;

double since(Clock::time_point start)
{
	return std::chrono::duration<double>(Clock::now() - start).count();
}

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

void BM_EventsToLuaCallbacks(benchmark::State &state)
{
	setenv("SDL_VIDEODRIVER", "offscreen", 0);
	lua_State *L = luax_newstate();
	luaL_openlibs(L);
	luax_preload(L, luaopen_dido, "dido");
	luax_require(L, "dido");
	lua_pop(L, 1);
	if (luaL_loadstring(L, LOOP) != 0 || lua_pcall(L, 0, 1, 0) != 0)
	{
		state.SkipWithError(lua_tostring(L, -1));
		lua_close(L);
		return;
	}
	int frame = luaL_ref(L, LUA_REGISTRYINDEX);

	auto *queue = Module::getInstance<event::Event>(Module::MODULE_EVENT);

	double engine = 0, native = 0, raw = 0;
	long events = 0;
	long checksum = 0;
	for (auto _ : state)
	{
		// The engine's own part: translation and the queue, no Lua.
		pushBatch();
		auto t0 = Clock::now();
		queue->pump();
		event::Message *m = nullptr;
		while (queue->poll(m))
		{
			checksum += (long) m->getArguments().size();
			m->release();
		}
		native += since(t0);

		pushBatch();
		t0 = Clock::now();
		lua_rawgeti(L, LUA_REGISTRYINDEX, frame);
		lua_call(L, 0, 1);
		checksum += (long) lua_tonumber(L, -1);
		lua_pop(L, 1);
		engine += since(t0);

		pushBatch();
		t0 = Clock::now();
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
		raw += since(t0);
		events += BATCH;
	}
	benchmark::DoNotOptimize(checksum);

	state.counters["engine_ns_per_event"] = engine / events * 1e9;
	state.counters["sdl_poll_ns_per_event"] = raw / events * 1e9;
	state.counters["native_ns_per_event"] = native / events * 1e9;
	state.counters["engine_over_sdl"] = engine / raw;
	printf("events to Lua callbacks: engine %.0f ns/event (translation and queue alone %.0f), "
		"SDL_PollEvent loop %.0f ns/event, ratio %.2f\n",
		engine / events * 1e9, native / events * 1e9, raw / events * 1e9, engine / raw);

	luaL_unref(L, LUA_REGISTRYINDEX, frame);
	lua_close(L);
}
BENCHMARK(BM_EventsToLuaCallbacks)->Iterations(200)->Unit(benchmark::kMillisecond);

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

	double engine = 0, raw = 0;
	long made = 0;
	for (auto _ : state)
	{
		auto t0 = Clock::now();
		if (!window->setWindow(640, 480, &settings))
		{
			state.SkipWithError("no window");
			break;
		}
		window->close();
		engine += since(t0);

		t0 = Clock::now();
		// The plain program has no fallback: when the samples are refused it
		// tries again without, as an application would.
		if (!plainWindow(msaa) && !plainWindow(0))
		{
			state.SkipWithError("no plain window");
			break;
		}
		raw += since(t0);
		made++;
	}

	if (made > 0)
	{
		state.counters["engine_ms"] = engine / made * 1e3;
		state.counters["plain_sdl_ms"] = raw / made * 1e3;
		state.counters["engine_over_sdl"] = engine / raw;
		printf("window and context (msaa %d): engine %.1f ms, plain SDL %.1f ms, ratio %.2f\n",
			msaa, engine / made * 1e3, raw / made * 1e3, engine / raw);
	}
	window->release();
}
BENCHMARK(BM_WindowAndContext)->Arg(0)->Arg(16)->Iterations(20)->Unit(benchmark::kMillisecond);

} // anonymous
