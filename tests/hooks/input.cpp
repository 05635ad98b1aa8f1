// Input, window and graphics test controls, exported from the test
// executable only: the engine itself never has them.

#include "dido_inputhooks.h"
#include "config.h"
#include "common/Module.h"
#include "modules/graphics/Graphics.h"
#include "modules/window/Window.h"

#include <SDL.h>

#include <cstring>
#include <string>

using namespace dido;

namespace
{

int push(SDL_Event &e)
{
	// SDL_PushEvent gives 1 when queued, 0 when an event filter dropped it and a negative value on
	// error; the last two both become 0 here.
	return SDL_PushEvent(&e) == 1 ? 1 : 0;
}

SDL_Window *engineWindow()
{
	auto *w = Module::getInstance<window::Window>(Module::MODULE_WINDOW);
	return w != nullptr ? (SDL_Window *) w->getHandle() : nullptr;
}

Uint32 engineWindowID()
{
	SDL_Window *w = engineWindow();
	// Without an engine window the events are still pushed, carrying window id 0.
	return w != nullptr ? SDL_GetWindowID(w) : 0;
}

// Draws nothing: each mode, viewport or activity change is appended to calls as one line, and the
// two flags keep just enough state to answer isActive.
class RecordingGraphics : public graphics::Graphics
{
public:
	const char *getName() const override { return "dido.graphics.recording"; }
	void setViewportSize(int w, int h) override { record("setViewportSize", w, h); }
	void setMode(int w, int h) override
	{
		record("setMode", w, h);
		created = true;
	}
	void unSetMode() override
	{
		calls += "unSetMode\n";
		created = false;
	}
	void setActive(bool enable) override
	{
		calls += enable ? "setActive true\n" : "setActive false\n";
		active = enable;
	}
	// Needs both flags, so it is false until the first setMode and again after unSetMode, whatever
	// setActive last said.
	bool isActive() const override { return active && created; }

	std::string calls;
	// Holds the text last handed out, so the caller's pointer outlives the clearing of calls.
	std::string taken;

private:
	void record(const char *what, int w, int h)
	{
		calls += std::string(what) + " " + std::to_string(w) + " " + std::to_string(h) + "\n";
	}

	bool active = true;
	bool created = false;
};

// Null until zsim_graphics_install succeeds; the other graphics hooks then report inactive and no
// calls.
RecordingGraphics *recording = nullptr;

} // anonymous

DIDO_EXPORT int zsim_push_touch(int kind, long long id, float x, float y, float dx, float dy, float pressure)
{
	static const Uint32 types[] = {SDL_FINGERDOWN, SDL_FINGERUP, SDL_FINGERMOTION};
	// kind indexes the table above, so it is checked before use.
	if (kind < 0 || kind > 2)
		return 0;
	SDL_Event e = {};
	e.type = types[kind];
	// All fingers share one touch device and are told apart by fingerId alone.
	e.tfinger.touchId = 1;
	e.tfinger.fingerId = (SDL_FingerID) id;
	e.tfinger.x = x;
	e.tfinger.y = y;
	e.tfinger.dx = dx;
	e.tfinger.dy = dy;
	e.tfinger.pressure = pressure;
	e.tfinger.windowID = engineWindowID();
	return push(e);
}

DIDO_EXPORT int zsim_push_key(int down, int keycode, int scancode, int isrepeat)
{
	SDL_Event e = {};
	e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
	e.key.windowID = engineWindowID();
	e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
	e.key.repeat = (Uint8) (isrepeat ? 1 : 0);
	e.key.keysym.sym = (SDL_Keycode) keycode;
	e.key.keysym.scancode = (SDL_Scancode) scancode;
	return push(e);
}

DIDO_EXPORT int zsim_push_mouse_button(int down, int button, int x, int y, int fromtouch)
{
	SDL_Event e = {};
	e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
	e.button.windowID = engineWindowID();
	// SDL's own mark for mouse events made from touches, which lets a receiver tell them from a
	// real mouse.
	e.button.which = fromtouch ? SDL_TOUCH_MOUSEID : 0;
	e.button.button = (Uint8) button;
	e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
	e.button.clicks = 1;
	e.button.x = x;
	e.button.y = y;
	return push(e);
}

DIDO_EXPORT int zsim_push_mouse_motion(int x, int y, int dx, int dy, int fromtouch)
{
	SDL_Event e = {};
	e.type = SDL_MOUSEMOTION;
	e.motion.windowID = engineWindowID();
	e.motion.which = fromtouch ? SDL_TOUCH_MOUSEID : 0;
	e.motion.x = x;
	e.motion.y = y;
	e.motion.xrel = dx;
	e.motion.yrel = dy;
	return push(e);
}

DIDO_EXPORT int zsim_push_drop(const char *path, int istext)
{
	SDL_Event e = {};
	e.type = istext ? SDL_DROPTEXT : SDL_DROPFILE;
	// Whoever takes a drop event frees its text with SDL_free, so the copy has to come from SDL's
	// allocator.
	e.drop.file = SDL_strdup(path);
	e.drop.windowID = engineWindowID();
	if (push(e) == 1)
		return 1;
	// The event never reached the queue, so no receiver will free the copy.
	SDL_free(e.drop.file);
	return 0;
}

DIDO_EXPORT int zsim_push_window_event(int kind, int data1, int data2)
{
	SDL_Event e = {};
	e.type = SDL_WINDOWEVENT;
	e.window.event = (Uint8) kind;
	e.window.windowID = engineWindowID();
	e.window.data1 = data1;
	e.window.data2 = data2;
	return push(e);
}

DIDO_EXPORT int zsim_resize_window(int width, int height)
{
	SDL_Window *w = engineWindow();
	if (w == nullptr)
		return 0;
	// SDL reports the size change at once; the resize is the window system's
	// answer, which not every system sends for a size set by the program.
	SDL_SetWindowSize(w, width, height);
	return zsim_push_window_event(SDL_WINDOWEVENT_RESIZED, width, height);
}

DIDO_EXPORT int zsim_graphics_install(void)
{
	// Refuses when a graphics module is already registered, so the recorder never displaces a real
	// renderer.
	if (Module::getInstance<Module>(Module::MODULE_GRAPHICS) != nullptr)
		return 0;
	recording = new RecordingGraphics();
	Module::registerInstance(recording);
	return 1;
}

DIDO_EXPORT int zsim_graphics_active(void)
{
	return recording != nullptr && recording->isActive() ? 1 : 0;
}

DIDO_EXPORT const char *zsim_graphics_calls(void)
{
	if (recording == nullptr)
		return "";
	// Copy before clearing: the returned pointer refers to taken and holds only until the next
	// call, which overwrites it.
	recording->taken = recording->calls;
	recording->calls.clear();
	return recording->taken.c_str();
}
