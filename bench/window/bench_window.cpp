// Events from SDL's queue to the game's Lua callbacks: the engine's pump, the
// boot loop's poll and a handler per event, beside a C loop of SDL_PollEvent
// that translates each event as the engine must (the name, the arguments in
// pixels, the touch list kept) and calls one Lua function per event through
// lua_pcall, which hands it to the same handlers; and the engine's
// translation and queue alone, without Lua, beside a loop that only polls. And the time to make the window with
// its GL context, beside a plain SDL program making the same window and
// context and reading back what it got. In turns; wall time, as SDL and the
// driver may use threads.
#include "common/runtime.h"
#include "modules/window/Window.h"
#include "modules/event/Event.h"
#include "compare.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// What both sides count of a batch: the touch moves, the mouse moves with
// the sum of their x, and the sum of the buttons pressed and released.
struct Tally
{
	double touches = 0, moves = 0, x = 0, buttons = 0;

	std::string differs(const Tally &raw) const
	{
		std::string d = bench::same("touch moves", touches, raw.touches);
		d += bench::same("mouse moves", moves, raw.moves);
		d += bench::same("sum of mouse x", x, raw.x);
		d += bench::same("sum of buttons", buttons, raw.buttons);
		return d;
	}
};

// The boot loop's shape. An event of a kind the frame has no handler for (the
// window's own, say) goes to one that ignores it, as a game's would.
const char *LOOP = R"(
	require("dido.window")
	require("dido.touch")
	require("dido.event")
	local touches, moves, sx, buttons
	local function ignore() end
	local handlers = setmetatable({
		touchmoved = function(id, x, y, dx, dy, p) touches = touches + 1 end,
		mousemoved = function(x, y, dx, dy, t) moves = moves + 1 sx = sx + x end,
		mousepressed = function(x, y, b, t) buttons = buttons + b end,
		mousereleased = function(x, y, b, t) buttons = buttons + b end,
	}, {__index = function() return ignore end})
	local pump, poll = dido.event.pump, dido.event.poll
	local function frame()
		touches, moves, sx, buttons = 0, 0, 0, 0
		pump()
		for name, a, b, c, d, e, f in poll() do
			handlers[name](a, b, c, d, e, f)
		end
		return touches, moves, sx, buttons
	end
	-- The plain C loop's side: one call per event, to the same handlers.
	local function dispatch(name, a, b, c, d, e, f)
		handlers[name](a, b, c, d, e, f)
	end
	local function reset() touches, moves, sx, buttons = 0, 0, 0, 0 end
	local function tally() return touches, moves, sx, buttons end
	return frame, dispatch, reset, tally
)";

// What the plain loop keeps of a finger, as the touch list must.
struct PlainTouch
{
	int64_t id;
	double x, y, dx, dy, pressure;
};

// Whatever an earlier benchmark left in SDL's queue (a window's events) goes
// before a batch is pushed, so every side sees the batch alone.
void drainQueue()
{
	SDL_PumpEvents();
	SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// A Lua state running the boot loop's shape over the engine's event queue.
struct EventLoop
{
	lua_State *L = nullptr;
	int frame = LUA_NOREF, dispatch = LUA_NOREF, reset = LUA_NOREF, tally = LUA_NOREF;
	event::Event *queue = nullptr;
	Tally engine, raw;
	std::vector<PlainTouch> touches;

	explicit EventLoop(benchmark::State &state)
	{
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		L = luax_newstate();
		luax_preload(L, luaopen_dido, "dido");
		luax_require(L, "dido");
		lua_pop(L, 1);
		if (luaL_loadstring(L, LOOP) != 0 || lua_pcall(L, 0, 4, 0) != 0)
		{
			bench::fail(state, lua_tostring(L, -1));
			return;
		}
		tally = luaL_ref(L, LUA_REGISTRYINDEX);
		reset = luaL_ref(L, LUA_REGISTRYINDEX);
		dispatch = luaL_ref(L, LUA_REGISTRYINDEX);
		frame = luaL_ref(L, LUA_REGISTRYINDEX);
		queue = Module::getInstance<event::Event>(Module::MODULE_EVENT);
		if (queue == nullptr)
			bench::fail(state, "no event module");
	}

	~EventLoop()
	{
		for (int ref : {frame, dispatch, reset, tally})
			luaL_unref(L, LUA_REGISTRYINDEX, ref);
		lua_close(L);
	}

	bool ready() const { return frame != LUA_NOREF && queue != nullptr; }

	double lua()
	{
		drainQueue();
		pushBatch();
		double t = bench::timeOf([&] {
			lua_rawgeti(L, LUA_REGISTRYINDEX, frame);
			if (lua_pcall(L, 0, 4, 0) != 0)
				throw bench::Failure(lua_tostring(L, -1));
		});
		engine = Tally{lua_tonumber(L, -4), lua_tonumber(L, -3), lua_tonumber(L, -2), lua_tonumber(L, -1)};
		lua_pop(L, 4);
		return t;
	}

	// The engine's own part: translation and the queue, no Lua.
	double native()
	{
		drainQueue();
		pushBatch();
		engine = Tally();
		return bench::timeOf([&] {
			queue->pump();
			event::Message *m = nullptr;
			while (queue->poll(m))
			{
				const std::string &name = m->getName();
				event::Message::Arguments args = m->getArguments();
				if (name == "touchmoved")
					engine.touches++;
				else if (name == "mousemoved")
				{
					engine.moves++;
					engine.x += args[0].getNumber();
				}
				else if (name == "mousepressed" || name == "mousereleased")
					engine.buttons += args[2].getNumber();
				m->release();
			}
		});
	}

	void call(int args, int results)
	{
		if (lua_pcall(L, args, results, 0) != 0)
			throw bench::Failure(lua_tostring(L, -1));
	}

	// The plain C program's loop: SDL's events translated into a name and
	// Lua values in pixels (the drawable's size read once a frame), the touch
	// list kept, and one Lua call per event to the same handlers.
	double plainLua()
	{
		drainQueue();
		pushBatch();
		double t = bench::timeOf([&] {
			lua_rawgeti(L, LUA_REGISTRYINDEX, reset);
			call(0, 0);
			double w = 1, h = 1, sx = 1, sy = 1;
			SDL_Event e;
			while (SDL_PollEvent(&e))
			{
				lua_rawgeti(L, LUA_REGISTRYINDEX, dispatch);
				int n = 0;
				switch (e.type)
				{
				case SDL_FINGERDOWN:
				case SDL_FINGERUP:
				case SDL_FINGERMOTION:
				{
					PlainTouch f = {(int64_t) e.tfinger.fingerId, e.tfinger.x * w, e.tfinger.y * h, e.tfinger.dx * w,
						e.tfinger.dy * h, e.tfinger.pressure};
					for (PlainTouch &p : touches)
						if (p.id == f.id)
							p = f;
					lua_pushstring(L, e.type == SDL_FINGERDOWN ? "touchpressed" : e.type == SDL_FINGERUP ? "touchreleased" : "touchmoved");
					lua_pushlightuserdata(L, (void *) (intptr_t) f.id);
					lua_pushnumber(L, f.x);
					lua_pushnumber(L, f.y);
					lua_pushnumber(L, f.dx);
					lua_pushnumber(L, f.dy);
					lua_pushnumber(L, f.pressure);
					n = 7;
					break;
				}
				case SDL_MOUSEMOTION:
					lua_pushstring(L, "mousemoved");
					lua_pushnumber(L, e.motion.x * sx);
					lua_pushnumber(L, e.motion.y * sy);
					lua_pushnumber(L, e.motion.xrel * sx);
					lua_pushnumber(L, e.motion.yrel * sy);
					lua_pushboolean(L, e.motion.which == SDL_TOUCH_MOUSEID);
					n = 6;
					break;
				case SDL_MOUSEBUTTONDOWN:
				case SDL_MOUSEBUTTONUP:
				{
					int b = e.button.button == SDL_BUTTON_RIGHT ? 2 : e.button.button == SDL_BUTTON_MIDDLE ? 3 : e.button.button;
					lua_pushstring(L, e.type == SDL_MOUSEBUTTONDOWN ? "mousepressed" : "mousereleased");
					lua_pushnumber(L, e.button.x * sx);
					lua_pushnumber(L, e.button.y * sy);
					lua_pushnumber(L, b);
					lua_pushboolean(L, e.button.which == SDL_TOUCH_MOUSEID);
					n = 5;
					break;
				}
				default:
					// Nothing the frame takes: no call.
					lua_pop(L, 1);
					continue;
				}
				call(n, 0);
			}
			lua_rawgeti(L, LUA_REGISTRYINDEX, tally);
			call(0, 4);
		});
		raw = Tally{lua_tonumber(L, -4), lua_tonumber(L, -3), lua_tonumber(L, -2), lua_tonumber(L, -1)};
		lua_pop(L, 4);
		return t;
	}

	double sdl()
	{
		drainQueue();
		pushBatch();
		raw = Tally();
		return bench::timeOf([&] {
			SDL_Event e;
			while (SDL_PollEvent(&e))
			{
				if (e.type == SDL_FINGERMOTION)
					raw.touches++;
				else if (e.type == SDL_MOUSEMOTION)
				{
					raw.moves++;
					raw.x += e.motion.x;
				}
				else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
					raw.buttons += e.button.button;
			}
		});
	}

	bench::Check check()
	{
		return [this] { return engine.differs(raw); };
	}
};

bench::Figure eventFigure(const char *name, double goal)
{
	bench::Figure f;
	f.name = name;
	f.items = BATCH;
	f.unit = "event";
	f.goal = goal;
	f.turns = 41;
	return f;
}

void BM_EventsToLuaCallbacks(benchmark::State &state)
{
	EventLoop loop(state);
	if (!loop.ready())
		return;
	bench::compare(state, eventFigure("events to Lua callbacks vs C translating", 1.5), [&] { return loop.lua(); },
		[&] { return loop.plainLua(); }, loop.check());
}
DIDO_FIGURE(BM_EventsToLuaCallbacks);

void BM_EventsTranslated(benchmark::State &state)
{
	EventLoop loop(state);
	if (!loop.ready())
		return;
	// The raw loop translates nothing: shown for what the engine's part costs
	// per event.
	bench::compare(state, eventFigure("events translated, no Lua, vs SDL_PollEvent", 0),
		[&] { return loop.native(); }, [&] { return loop.sdl(); }, loop.check());
}
DIDO_FIGURE(BM_EventsTranslated);

// What a made context is: its version text and its samples, read the same way
// for both sides while it is current.
std::string contextMade()
{
	typedef const unsigned char *(*GetString)(unsigned int);
	GetString getString = (GetString) SDL_GL_GetProcAddress("glGetString");
	const unsigned char *version = getString != nullptr ? getString(0x1F02) : nullptr;
	int samples = -1;
	SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
	return std::string(version != nullptr ? (const char *) version : "no version") + ", " + std::to_string(samples) + " samples";
}

// The C program's window and context: ES 3.0, RGBA8, stencil 8, double-buffered.
struct PlainWindow
{
	SDL_Window *window = nullptr;
	SDL_GLContext context = nullptr;

	bool open(int msaa)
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
		window = SDL_CreateWindow("bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, SDL_WINDOW_OPENGL);
		if (window == nullptr)
			return false;
		context = SDL_GL_CreateContext(window);
		if (context == nullptr)
		{
			close();
			return false;
		}
		SDL_GL_SetSwapInterval(1);
		return true;
	}

	void close()
	{
		if (context != nullptr)
			SDL_GL_DeleteContext(context);
		if (window != nullptr)
			SDL_DestroyWindow(window);
		context = nullptr;
		window = nullptr;
	}
};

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
		bench::fail(state, "no window");
		window->release();
		return;
	}
	window->close();

	std::string engineMade, rawMade;
	// The context is read after the timing, before the window closes.
	auto engine = [&] {
		bool made = false;
		double t = bench::timeOf([&] { made = window->setWindow(640, 480, &settings); });
		engineMade = made ? contextMade() : "no window";
		t += bench::timeOf([&] { window->close(); });
		return t;
	};
	// The plain program has no fallback: when the samples are refused it
	// tries again without, as an application would. Like the engine, it reads
	// back the version and the samples it got: the first query of the
	// framebuffer is where Mesa allocates and clears the window's buffers,
	// which every program pays before its first frame.
	auto raw = [&] {
		PlainWindow w;
		double t = bench::timeOf([&] { rawMade = w.open(msaa) || w.open(0) ? contextMade() : "no window"; });
		t += bench::timeOf([&] { w.close(); });
		return t;
	};

	bench::Figure f;
	f.name = "window and GL context made, msaa " + std::to_string(msaa);
	f.unit = "window";
	f.turns = 11;
	bench::compare(state, f, engine, raw, [&] { return bench::same("context made", engineMade, rawMade); });
	window->release();
}
DIDO_FIGURE(BM_WindowAndContext)->Arg(0)->Arg(16);

} // anonymous
