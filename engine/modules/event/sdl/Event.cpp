/*
 * Translates SDL's events into Message objects for the queue of the base class. pump drains SDL's
 * queue in batches and hands the results to pushAdopted, while wait converts a single event and
 * returns it without queueing it. Both go through convert, which leaves window and joystick events
 * to two helpers and updates other modules on the way, so an event must be converted just once.
 * Some events carry heap memory that the reader has to free: convert does so for pump and wait,
 * clear does so itself. Apart from this path, an event watch registered for the object's lifetime
 * switches drawing off and on.
 */
#include "Event.h"
#include "common/Exception.h"
#include "common/Renderer.h"
#include "common/StrongRef.h"
#include "common/runtime.h"
#include "modules/filesystem/DroppedFile.h"
#include "modules/filesystem/Filesystem.h"
#include "modules/joystick/JoystickModule.h"
#include "modules/keyboard/Keyboard.h"
#include "modules/touch/Touch.h"
#include "modules/window/Window.h"
#include "uikit/lifecycle.h"

#include <SDL.h>

#include <cstdint>
#include <exception>
#include <cstring>

namespace dido
{
namespace event
{
namespace sdl
{

namespace
{

template <typename T>
T *loaded(Module::ModuleType type)
{
	// Callers test the result for null: without a window coordinates stay unscaled, without a
	// filesystem or joystick module the event is dropped.
	return Module::getInstance<T>(type);
}

Variant stringArg(const char *s)
{
	// The text must be non-null and end with a zero byte, since strlen reads up to it.
	return Variant(s, strlen(s));
}

// A text in an event's own buffer: SDL ends it with a zero byte, but an event
// queued by other code need not, and the bytes after it are not the text.
template <size_t N>
Variant bufferArg(const char (&s)[N])
{
	// N comes from the array's type, so this takes the buffers inside an event but not a bare
	// pointer. A 32-byte buffer without a zero byte gives a text of 32 bytes and nothing past it
	// is read.
	return Variant(s, strnlen(s, N));
}

Variant objectArg(Type type, Object *object)
{
	// The proxy is a local, so its address is good only while the Variant is being constructed.
	Proxy p = {type, object};
	return Variant(type, &p);
}

// SDL's left, right, middle are 1, 3, 2; the game's are 1, 2, 3.
double gameButton(Uint8 button)
{
	// Only these two are swapped: 3 becomes 2 and 2 becomes 3. Other buttons keep their number, so
	// 1 stays 1 and 4 stays 4.
	if (button == SDL_BUTTON_RIGHT)
		return 2;
	if (button == SDL_BUTTON_MIDDLE)
		return 3;
	return button;
}

const char *keyName(SDL_Keycode code)
{
	// Goes from SDL's code to the engine's key and from there to its name. A key without a name
	// becomes "unknown" and not null, because the result is passed to stringArg.
	keyboard::Keyboard::Key key = keyboard::Keyboard::getKeyFromPlatform((int32_t) code);
	const char *name = nullptr;
	if (!keyboard::Keyboard::getConstant(key, name))
		name = "unknown";
	return name;
}

// scancodeName copies four bytes out of the enum field, so a differently sized enum would give it
// a wrong code.
static_assert(sizeof(SDL_Scancode) == sizeof(int32_t), "SDL_Scancode is read as a 32-bit number");

// Read as a plain number: a queued event may hold a value no SDL_Scancode has.
const char *scancodeName(const SDL_Keysym &keysym)
{
	int32_t code = 0;
	memcpy(&code, &keysym.scancode, sizeof(code));
	keyboard::Keyboard::Scancode scancode = keyboard::Keyboard::getScancodeFromPlatform(code);
	const char *name = nullptr;
	if (!keyboard::Keyboard::getConstant(scancode, name))
		name = "unknown";
	return name;
}

// Every name the translation gives, interned once.
struct Names
{
	Message::Name quit = Message::intern("quit");
	Message::Name lowmemory = Message::intern("lowmemory");
	Message::Name keypressed = Message::intern("keypressed");
	Message::Name keyreleased = Message::intern("keyreleased");
	Message::Name textedited = Message::intern("textedited");
	Message::Name textinput = Message::intern("textinput");
	Message::Name mousemoved = Message::intern("mousemoved");
	Message::Name mousepressed = Message::intern("mousepressed");
	Message::Name mousereleased = Message::intern("mousereleased");
	Message::Name wheelmoved = Message::intern("wheelmoved");
	Message::Name touchpressed = Message::intern("touchpressed");
	Message::Name touchreleased = Message::intern("touchreleased");
	Message::Name touchmoved = Message::intern("touchmoved");
	Message::Name directorydropped = Message::intern("directorydropped");
	Message::Name filedropped = Message::intern("filedropped");
	Message::Name visible = Message::intern("visible");
	Message::Name focus = Message::intern("focus");
	Message::Name mousefocus = Message::intern("mousefocus");
	Message::Name resize = Message::intern("resize");
	Message::Name joystickpressed = Message::intern("joystickpressed");
	Message::Name joystickreleased = Message::intern("joystickreleased");
	Message::Name joystickaxis = Message::intern("joystickaxis");
	Message::Name joystickhat = Message::intern("joystickhat");
	Message::Name gamepadpressed = Message::intern("gamepadpressed");
	Message::Name gamepadreleased = Message::intern("gamepadreleased");
	Message::Name gamepadaxis = Message::intern("gamepadaxis");
	Message::Name joystickadded = Message::intern("joystickadded");
	Message::Name joystickremoved = Message::intern("joystickremoved");
};

// Built on the first call, so later events reuse the handles without taking intern's lock or
// searching its set. The handles point to strings that are never destroyed, so a message may
// outlive this table.
const Names &names()
{
	static const Names n;
	return n;
}

// The types for which the event's drop member is the valid one. clear must ask this before it
// reads e.drop.file, as the members of an SDL_Event share the same memory.
bool isDropEvent(Uint32 type)
{
	return type == SDL_DROPFILE || type == SDL_DROPTEXT || type == SDL_DROPBEGIN || type == SDL_DROPCOMPLETE;
}

} // anonymous

Event::Event()
{
	if (SDL_InitSubSystem(SDL_INIT_EVENTS) < 0)
		throw Exception("Could not initialize SDL events subsystem (%s)", SDL_GetError());

	// SDL identifies a watch by function and user data together, so the destructor has to pass
	// this same pair. It is added last, so a failed start leaves no watch behind.
	SDL_AddEventWatch(watchAppEvents, this);
}

Event::~Event()
{
	// The watch goes first, so that it can't be called for an object that is being destroyed. The
	// base destructor then releases the messages still queued.
	SDL_DelEventWatch(watchAppEvents, this);
	SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

const char *Event::getName() const
{
	return "dido.event.sdl";
}

void Event::pump()
{
	// State changes the system asked for outside the main thread.
	lifecycle::dispatchPending();

	// SDL's queue is read a batch at a time once the platform's events are
	// in, and each batch's messages are queued under one lock.
	SDL_PumpEvents();
	const int BATCH = 64;
	SDL_Event events[BATCH];
	Message *msgs[BATCH];
	// Holds the first failure until the whole queue is read.
	std::exception_ptr error;
	int n;
	// SDL_PeepEvents doesn't gather platform events itself, hence the SDL_PumpEvents before the
	// loop. With 150 events waiting it returns 64, 64 and 22, and the next call's 0 ends the loop,
	// as a negative error result would.
	while ((n = SDL_PeepEvents(events, BATCH, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
	{
		// Counts messages, not events: events that become none leave no gap in msgs. One event
		// gives at most one message, so msgs can't overflow.
		size_t count = 0;
		for (int i = 0; i < n; i++)
		{
			// A failing event is the pump's error, but the events after it
			// still reach the game.
			try
			{
				if (Message *msg = convert(events[i]))
					msgs[count++] = msg;
			}
			catch (...)
			{
				if (!error)
					error = std::current_exception();
			}
		}
		// The references in msgs pass to the queue here, so none of them is released in this
		// function, even if the push throws.
		pushAdopted(msgs, count);
	}
	if (error)
		std::rethrow_exception(error);
}

Message *Event::wait()
{
	SDL_Event e;
	// Null means either that SDL failed or that the event became no message, so a caller can't
	// take it as an error. An exception from convert goes straight to the caller.
	if (SDL_WaitEvent(&e) != 1)
		return nullptr;
	return convert(e);
}

void Event::clear()
{
	SDL_Event e;
	// SDL_PollEvent gathers platform events too, so those still pending are thrown away with the
	// queued ones.
	while (SDL_PollEvent(&e))
	{
		// Dropped paths and long compositions are ours to free, converted or not.
		if (isDropEvent(e.type) && e.drop.file != nullptr)
			SDL_free(e.drop.file);
		else if (e.type == SDL_TEXTEDITING_EXT)
			SDL_free(e.editExt.text);
	}

	// The full name is needed: plain Event::clear would name this function and call it without
	// end.
	dido::event::Event::clear();
}

Message *Event::convert(const SDL_Event &e) const
{
	const Names &n = names();
	// Null is allowed. Mouse positions then stay in window units and touches keep SDL's range of 0
	// to 1.
	window::Window *win = loaded<window::Window>(Module::MODULE_WINDOW);

	switch (e.type)
	{
	case SDL_QUIT:
	case SDL_APP_TERMINATING:
		return Message::create(n.quit);
	case SDL_APP_LOWMEMORY:
		return Message::create(n.lowmemory);
	case SDL_WINDOWEVENT:
		return convertWindowEvent(e);
	case SDL_KEYDOWN:
	{
		// Repeats are dropped only when the keyboard module is there and has them turned off;
		// without the module they pass. The message's last argument tells a repeat from a first
		// press.
		if (e.key.repeat)
		{
			auto *kb = loaded<keyboard::Keyboard>(Module::MODULE_KEYBOARD);
			if (kb != nullptr && !kb->hasKeyRepeat())
				return nullptr;
		}
		return Message::create(n.keypressed, {stringArg(keyName(e.key.keysym.sym)), stringArg(scancodeName(e.key.keysym)),
			Variant(e.key.repeat != 0)});
	}
	case SDL_KEYUP:
		return Message::create(n.keyreleased, {stringArg(keyName(e.key.keysym.sym)), stringArg(scancodeName(e.key.keysym))});
	case SDL_TEXTEDITING:
		return Message::create(n.textedited, {bufferArg(e.edit.text), Variant((double) e.edit.start), Variant((double) e.edit.length)});
	case SDL_TEXTINPUT:
		return Message::create(n.textinput, {bufferArg(e.text.text)});
	case SDL_TEXTEDITING_EXT:
		// No message, but SDL gives the reader the long text to free.
		SDL_free(e.editExt.text);
		return nullptr;
	case SDL_MOUSEMOTION:
	{
		double x = e.motion.x, y = e.motion.y;
		double dx = e.motion.xrel, dy = e.motion.yrel;
		if (win != nullptr)
		{
			win->windowToPixelCoords(&x, &y);
			// The movement takes the same conversion as the position, so both reach the game in
			// the same units. That holds only while the conversion is a pure scale, as an offset
			// would be added to every movement.
			win->windowToPixelCoords(&dx, &dy);
		}
		// The last argument is true for mouse events SDL makes up from touches, so a game that
		// handles touches itself can skip them.
		return Message::create(n.mousemoved, {Variant(x), Variant(y), Variant(dx), Variant(dy), Variant(e.motion.which == SDL_TOUCH_MOUSEID)});
	}
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
	{
		double x = e.button.x, y = e.button.y;
		if (win != nullptr)
			win->windowToPixelCoords(&x, &y);
		return Message::create(e.type == SDL_MOUSEBUTTONDOWN ? n.mousepressed : n.mousereleased,
			{Variant(x), Variant(y), Variant(gameButton(e.button.button)), Variant(e.button.which == SDL_TOUCH_MOUSEID)});
	}
	case SDL_MOUSEWHEEL:
		return Message::create(n.wheelmoved, {Variant((double) e.wheel.x), Variant((double) e.wheel.y)});
	case SDL_JOYAXISMOTION:
	// convertJoystickEvent has no case for ball motion, so it ends there as null.
	case SDL_JOYBALLMOTION:
	case SDL_JOYHATMOTION:
	case SDL_JOYBUTTONDOWN:
	case SDL_JOYBUTTONUP:
	case SDL_JOYDEVICEADDED:
	case SDL_JOYDEVICEREMOVED:
	case SDL_CONTROLLERAXISMOTION:
	case SDL_CONTROLLERBUTTONDOWN:
	case SDL_CONTROLLERBUTTONUP:
		return convertJoystickEvent(e);
	case SDL_FINGERDOWN:
	case SDL_FINGERUP:
	case SDL_FINGERMOTION:
	{
		touch::Touch::TouchInfo info;
		info.id = (int64_t) e.tfinger.fingerId;
		info.x = e.tfinger.x;
		info.y = e.tfinger.y;
		info.dx = e.tfinger.dx;
		info.dy = e.tfinger.dy;
		info.pressure = e.tfinger.pressure;

		// SDL gives touch positions and movements as fractions of the window. An x of 0.5 on a
		// drawable 800 pixels wide becomes 400; the ones leave the fractions as they are when
		// there is no window.
		int w = 1, h = 1;
		if (win != nullptr)
			win->getPixelDimensions(w, h);
		info.x *= w;
		info.dx *= w;
		info.y *= h;
		info.dy *= h;

		// The list is updated before the game sees the event; the module is
		// found through its kind's slot, cheaper per event than by name.
		touch::Touch::Phase phase = e.type == SDL_FINGERDOWN ? touch::Touch::PHASE_PRESSED
			: e.type == SDL_FINGERUP ? touch::Touch::PHASE_RELEASED : touch::Touch::PHASE_MOVED;
		if (auto *touchmodule = Module::getInstance<touch::Touch>(Module::MODULE_TOUCH))
			touchmodule->onEvent(phase, info);

		const Message::Name &name = e.type == SDL_FINGERDOWN ? n.touchpressed : e.type == SDL_FINGERUP ? n.touchreleased : n.touchmoved;
		// Six arguments, the most a message holds without a vector of its own. The id travels as a
		// pointer value, since a double is exact for whole numbers only up to 2^53.
		return Message::create(name, {Variant((void *) (intptr_t) info.id), Variant(info.x), Variant(info.y), Variant(info.dx),
			Variant(info.dy), Variant(info.pressure)});
	}
	case SDL_DROPFILE:
	{
		// SDL allocated the path; it is freed whatever becomes of the event.
		std::string path = e.drop.file != nullptr ? e.drop.file : "";
		SDL_free(e.drop.file);

		auto *fs = loaded<filesystem::Filesystem>(Module::MODULE_FILESYSTEM);
		if (fs == nullptr)
			return nullptr;

		// Comes before the message is made, so the path is already allowed when the game hears of
		// it.
		fs->allowMountingForPath(path);
		if (fs->isRealDirectory(path))
			return Message::create(n.directorydropped, {Variant(path.data(), path.size())});

		// The StrongRef takes over the reference from new, so this function's hold on the file
		// ends on return and also when making the message throws.
		StrongRef<filesystem::DroppedFile> file = adopt(new filesystem::DroppedFile(path));
		return Message::create(n.filedropped, {objectArg(TYPE_DROPPED_FILE, file.get())});
	}
	case SDL_DROPTEXT:
	case SDL_DROPBEGIN:
	case SDL_DROPCOMPLETE:
		// No message, but dragged text carries memory of its own.
		SDL_free(e.drop.file);
		return nullptr;
	default:
		return nullptr;
	}
}

Message *Event::convertWindowEvent(const SDL_Event &e) const
{
	const Names &n = names();

	switch (e.window.event)
	{
	case SDL_WINDOWEVENT_SHOWN:
	case SDL_WINDOWEVENT_HIDDEN:
		return Message::create(n.visible, {Variant(e.window.event == SDL_WINDOWEVENT_SHOWN)});
	case SDL_WINDOWEVENT_FOCUS_GAINED:
	case SDL_WINDOWEVENT_FOCUS_LOST:
		return Message::create(n.focus, {Variant(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)});
	case SDL_WINDOWEVENT_ENTER:
	case SDL_WINDOWEVENT_LEAVE:
		return Message::create(n.mousefocus, {Variant(e.window.event == SDL_WINDOWEVENT_ENTER)});
	case SDL_WINDOWEVENT_RESIZED:
	{
		// The window's own size stands in for the pixel size when the window can't be found. A 400
		// by 300 window at double density sends 800, 600, 400, 300.
		int px = e.window.data1, py = e.window.data2;
		if (SDL_Window *w = SDL_GetWindowFromID(e.window.windowID))
			SDL_GL_GetDrawableSize(w, &px, &py);
		return Message::create(n.resize, {Variant((double) px), Variant((double) py), Variant((double) e.window.data1),
			Variant((double) e.window.data2)});
	}
	// SDL sends this for sizes set by code as well as by the user or the system. The window module
	// follows them all here, while the game is told only through the resize message.
	case SDL_WINDOWEVENT_SIZE_CHANGED:
		if (auto *win = loaded<window::Window>(Module::MODULE_WINDOW))
			win->onSizeChanged(e.window.data1, e.window.data2);
		return nullptr;
	default:
		return nullptr;
	}
}

Message *Event::convertJoystickEvent(const SDL_Event &e) const
{
	auto *joymodule = loaded<joystick::JoystickModule>(Module::MODULE_JOYSTICK);
	if (joymodule == nullptr)
		return nullptr;

	using joystick::Joystick;
	const Names &n = names();

	// Stays null when the module doesn't know the device; each case then drops the event, so no
	// message carries a null joystick.
	Joystick *stick = nullptr;

	switch (e.type)
	{
	case SDL_JOYBUTTONDOWN:
	case SDL_JOYBUTTONUP:
		stick = joymodule->getJoystickFromID(e.jbutton.which);
		if (stick == nullptr)
			return nullptr;
		// SDL counts buttons from 0 and the game from 1, so button 0 is sent as 1. Axes and hats
		// are shifted the same way.
		return Message::create(e.type == SDL_JOYBUTTONDOWN ? n.joystickpressed : n.joystickreleased,
			{objectArg(TYPE_JOYSTICK, stick), Variant((double) (e.jbutton.button + 1))});
	case SDL_JOYAXISMOTION:
	{
		stick = joymodule->getJoystickFromID(e.jaxis.which);
		if (stick == nullptr)
			return nullptr;
		// Brings the signed 16-bit value to -1 to just under 1: -32768 gives -1 and 16384 gives
		// 0.5.
		float value = Joystick::clampval(e.jaxis.value / 32768.0f);
		return Message::create(n.joystickaxis, {objectArg(TYPE_JOYSTICK, stick), Variant((double) (e.jaxis.axis + 1)), Variant((double) value)});
	}
	case SDL_JOYHATMOTION:
	{
		Joystick::Hat hat;
		const char *name = nullptr;
		// The order matters: hat is set only by a successful first lookup, and the || keeps
		// getConstant from reading it otherwise. A position without a name gives no message.
		if (!Joystick::getHatFromPlatform(e.jhat.value, hat) || !Joystick::getConstant(hat, name))
			return nullptr;
		stick = joymodule->getJoystickFromID(e.jhat.which);
		if (stick == nullptr)
			return nullptr;
		return Message::create(n.joystickhat, {objectArg(TYPE_JOYSTICK, stick), Variant((double) (e.jhat.hat + 1)), stringArg(name)});
	}
	// SDL reports a press on a recognised gamepad both as a joystick and as a controller event, so
	// the game may get joystickpressed and gamepadpressed for the same press.
	case SDL_CONTROLLERBUTTONDOWN:
	case SDL_CONTROLLERBUTTONUP:
	{
		Joystick::GamepadButton button;
		const char *name = nullptr;
		if (!Joystick::getGamepadButtonFromPlatform(e.cbutton.button, button) || !Joystick::getConstant(button, name))
			return nullptr;
		stick = joymodule->getJoystickFromID(e.cbutton.which);
		if (stick == nullptr)
			return nullptr;
		return Message::create(e.type == SDL_CONTROLLERBUTTONDOWN ? n.gamepadpressed : n.gamepadreleased,
			{objectArg(TYPE_JOYSTICK, stick), stringArg(name)});
	}
	case SDL_CONTROLLERAXISMOTION:
	{
		Joystick::GamepadAxis axis;
		const char *name = nullptr;
		if (!Joystick::getGamepadAxisFromPlatform(e.caxis.axis, axis) || !Joystick::getConstant(axis, name))
			return nullptr;
		stick = joymodule->getJoystickFromID(e.caxis.which);
		if (stick == nullptr)
			return nullptr;
		float value = Joystick::clampval(e.caxis.value / 32768.0f);
		// Named, not numbered, so nothing is shifted by one here, unlike for joystickaxis.
		return Message::create(n.gamepadaxis, {objectArg(TYPE_JOYSTICK, stick), stringArg(name), Variant((double) value)});
	}
	case SDL_JOYDEVICEADDED:
		// The device's index, not an instance id.
		stick = joymodule->addJoystick(e.jdevice.which);
		if (stick == nullptr)
			return nullptr;
		return Message::create(n.joystickadded, {objectArg(TYPE_JOYSTICK, stick)});
	case SDL_JOYDEVICEREMOVED:
		// Here which is an instance id, unlike in the added event, so it can be looked up
		// directly.
		stick = joymodule->getJoystickFromID(e.jdevice.which);
		if (stick == nullptr)
			return nullptr;
		// Looked up before this and still used after it, so removal must leave the object alive
		// until the message is made.
		joymodule->removeJoystick(stick);
		return Message::create(n.joystickremoved, {objectArg(TYPE_JOYSTICK, stick)});
	default:
		return nullptr;
	}
}

int Event::watchAppEvents(void *, SDL_Event *event)
{
	// Runs as SDL queues the event, before any pump: drawing stops before the
	// application is suspended and resumes only once it is back.
	Renderer *gfx = Renderer::live();
	if (gfx != nullptr)
	{
		if (event->type == SDL_APP_DIDENTERBACKGROUND)
			gfx->setActive(false);
		else if (event->type == SDL_APP_WILLENTERFOREGROUND)
			gfx->setActive(true);
	}
	// SDL ignores what a watch returns, so the event is queued either way. convert later makes no
	// message of these two types.
	return 1;
}

} // sdl
} // event
} // dido
