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
	return Module::getInstance<T>(type);
}

Variant stringArg(const char *s)
{
	return Variant(s, strlen(s));
}

Variant objectArg(Type type, Object *object)
{
	Proxy p = {type, object};
	return Variant(type, &p);
}

// SDL's left, right, middle are 1, 3, 2; the game's are 1, 2, 3.
double gameButton(Uint8 button)
{
	if (button == SDL_BUTTON_RIGHT)
		return 2;
	if (button == SDL_BUTTON_MIDDLE)
		return 3;
	return button;
}

const char *keyName(SDL_Keycode code)
{
	keyboard::Keyboard::Key key = keyboard::Keyboard::getKeyFromPlatform((int32_t) code);
	const char *name = nullptr;
	if (!keyboard::Keyboard::getConstant(key, name))
		name = "unknown";
	return name;
}

const char *scancodeName(SDL_Scancode code)
{
	keyboard::Keyboard::Scancode scancode = keyboard::Keyboard::getScancodeFromPlatform((int32_t) code);
	const char *name = nullptr;
	if (!keyboard::Keyboard::getConstant(scancode, name))
		name = "unknown";
	return name;
}

bool isDropEvent(Uint32 type)
{
	return type == SDL_DROPFILE || type == SDL_DROPTEXT || type == SDL_DROPBEGIN || type == SDL_DROPCOMPLETE;
}

} // anonymous

Event::Event()
{
	if (SDL_InitSubSystem(SDL_INIT_EVENTS) < 0)
		throw Exception("Could not initialize SDL events subsystem (%s)", SDL_GetError());

	SDL_AddEventWatch(watchAppEvents, this);
}

Event::~Event()
{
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

	SDL_Event e;
	while (SDL_PollEvent(&e))
	{
		Message *msg = convert(e);
		if (msg != nullptr)
		{
			push(msg);
			msg->release();
		}
	}
}

Message *Event::wait()
{
	SDL_Event e;
	if (SDL_WaitEvent(&e) != 1)
		return nullptr;
	return convert(e);
}

void Event::clear()
{
	SDL_Event e;
	while (SDL_PollEvent(&e))
	{
		// Dropped paths are SDL's to free, converted or not.
		if (isDropEvent(e.type) && e.drop.file != nullptr)
			SDL_free(e.drop.file);
	}

	dido::event::Event::clear();
}

Message *Event::convert(const SDL_Event &e) const
{
	// Room for the longest list (a touch's six), so none grows.
	std::vector<Variant> vargs;
	vargs.reserve(6);

	window::Window *win = loaded<window::Window>(Module::MODULE_WINDOW);

	switch (e.type)
	{
	case SDL_QUIT:
	case SDL_APP_TERMINATING:
		return new Message("quit");
	case SDL_APP_LOWMEMORY:
		return new Message("lowmemory");
	case SDL_WINDOWEVENT:
		return convertWindowEvent(e);
	case SDL_KEYDOWN:
	{
		if (e.key.repeat)
		{
			auto *kb = loaded<keyboard::Keyboard>(Module::MODULE_KEYBOARD);
			if (kb != nullptr && !kb->hasKeyRepeat())
				return nullptr;
		}
		vargs.push_back(stringArg(keyName(e.key.keysym.sym)));
		vargs.push_back(stringArg(scancodeName(e.key.keysym.scancode)));
		vargs.push_back(Variant(e.key.repeat != 0));
		return new Message("keypressed", std::move(vargs));
	}
	case SDL_KEYUP:
		vargs.push_back(stringArg(keyName(e.key.keysym.sym)));
		vargs.push_back(stringArg(scancodeName(e.key.keysym.scancode)));
		return new Message("keyreleased", std::move(vargs));
	case SDL_TEXTEDITING:
		vargs.push_back(stringArg(e.edit.text));
		vargs.push_back(Variant((double) e.edit.start));
		vargs.push_back(Variant((double) e.edit.length));
		return new Message("textedited", std::move(vargs));
	case SDL_TEXTINPUT:
		vargs.push_back(stringArg(e.text.text));
		return new Message("textinput", std::move(vargs));
	case SDL_MOUSEMOTION:
	{
		double x = e.motion.x, y = e.motion.y;
		double dx = e.motion.xrel, dy = e.motion.yrel;
		if (win != nullptr)
		{
			win->windowToPixelCoords(&x, &y);
			win->windowToPixelCoords(&dx, &dy);
		}
		vargs.push_back(Variant(x));
		vargs.push_back(Variant(y));
		vargs.push_back(Variant(dx));
		vargs.push_back(Variant(dy));
		vargs.push_back(Variant(e.motion.which == SDL_TOUCH_MOUSEID));
		return new Message("mousemoved", std::move(vargs));
	}
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
	{
		double x = e.button.x, y = e.button.y;
		if (win != nullptr)
			win->windowToPixelCoords(&x, &y);
		vargs.push_back(Variant(x));
		vargs.push_back(Variant(y));
		vargs.push_back(Variant(gameButton(e.button.button)));
		vargs.push_back(Variant(e.button.which == SDL_TOUCH_MOUSEID));
		return new Message(e.type == SDL_MOUSEBUTTONDOWN ? "mousepressed" : "mousereleased", std::move(vargs));
	}
	case SDL_MOUSEWHEEL:
		vargs.push_back(Variant((double) e.wheel.x));
		vargs.push_back(Variant((double) e.wheel.y));
		return new Message("wheelmoved", std::move(vargs));
	case SDL_JOYAXISMOTION:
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

		vargs.push_back(Variant((void *) (intptr_t) info.id));
		vargs.push_back(Variant(info.x));
		vargs.push_back(Variant(info.y));
		vargs.push_back(Variant(info.dx));
		vargs.push_back(Variant(info.dy));
		vargs.push_back(Variant(info.pressure));

		const char *name = e.type == SDL_FINGERDOWN ? "touchpressed" : e.type == SDL_FINGERUP ? "touchreleased" : "touchmoved";
		return new Message(name, std::move(vargs));
	}
	case SDL_DROPFILE:
	{
		// SDL allocated the path; it is freed whatever becomes of the event.
		std::string path = e.drop.file != nullptr ? e.drop.file : "";
		SDL_free(e.drop.file);

		auto *fs = loaded<filesystem::Filesystem>(Module::MODULE_FILESYSTEM);
		if (fs == nullptr)
			return nullptr;

		fs->allowMountingForPath(path);
		if (fs->isRealDirectory(path))
		{
			vargs.push_back(Variant(path.data(), path.size()));
			return new Message("directorydropped", std::move(vargs));
		}

		StrongRef<filesystem::DroppedFile> file = adopt(new filesystem::DroppedFile(path));
		vargs.push_back(objectArg(TYPE_DROPPED_FILE, file.get()));
		return new Message("filedropped", std::move(vargs));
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
	std::vector<Variant> vargs;
	vargs.reserve(4);

	switch (e.window.event)
	{
	case SDL_WINDOWEVENT_SHOWN:
	case SDL_WINDOWEVENT_HIDDEN:
		vargs.push_back(Variant(e.window.event == SDL_WINDOWEVENT_SHOWN));
		return new Message("visible", std::move(vargs));
	case SDL_WINDOWEVENT_FOCUS_GAINED:
	case SDL_WINDOWEVENT_FOCUS_LOST:
		vargs.push_back(Variant(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED));
		return new Message("focus", std::move(vargs));
	case SDL_WINDOWEVENT_ENTER:
	case SDL_WINDOWEVENT_LEAVE:
		vargs.push_back(Variant(e.window.event == SDL_WINDOWEVENT_ENTER));
		return new Message("mousefocus", std::move(vargs));
	case SDL_WINDOWEVENT_RESIZED:
	{
		int px = e.window.data1, py = e.window.data2;
		if (SDL_Window *w = SDL_GetWindowFromID(e.window.windowID))
			SDL_GL_GetDrawableSize(w, &px, &py);
		vargs.push_back(Variant((double) px));
		vargs.push_back(Variant((double) py));
		vargs.push_back(Variant((double) e.window.data1));
		vargs.push_back(Variant((double) e.window.data2));
		return new Message("resize", std::move(vargs));
	}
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

	std::vector<Variant> vargs;
	vargs.reserve(4);

	Joystick *stick = nullptr;

	switch (e.type)
	{
	case SDL_JOYBUTTONDOWN:
	case SDL_JOYBUTTONUP:
		stick = joymodule->getJoystickFromID(e.jbutton.which);
		if (stick == nullptr)
			return nullptr;
		vargs.push_back(objectArg(TYPE_JOYSTICK, stick));
		vargs.push_back(Variant((double) (e.jbutton.button + 1)));
		return new Message(e.type == SDL_JOYBUTTONDOWN ? "joystickpressed" : "joystickreleased", std::move(vargs));
	case SDL_JOYAXISMOTION:
	{
		stick = joymodule->getJoystickFromID(e.jaxis.which);
		if (stick == nullptr)
			return nullptr;
		float value = Joystick::clampval(e.jaxis.value / 32768.0f);
		vargs.push_back(objectArg(TYPE_JOYSTICK, stick));
		vargs.push_back(Variant((double) (e.jaxis.axis + 1)));
		vargs.push_back(Variant((double) value));
		return new Message("joystickaxis", std::move(vargs));
	}
	case SDL_JOYHATMOTION:
	{
		Joystick::Hat hat;
		const char *name = nullptr;
		if (!Joystick::getHatFromPlatform(e.jhat.value, hat) || !Joystick::getConstant(hat, name))
			return nullptr;
		stick = joymodule->getJoystickFromID(e.jhat.which);
		if (stick == nullptr)
			return nullptr;
		vargs.push_back(objectArg(TYPE_JOYSTICK, stick));
		vargs.push_back(Variant((double) (e.jhat.hat + 1)));
		vargs.push_back(stringArg(name));
		return new Message("joystickhat", std::move(vargs));
	}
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
		vargs.push_back(objectArg(TYPE_JOYSTICK, stick));
		vargs.push_back(stringArg(name));
		return new Message(e.type == SDL_CONTROLLERBUTTONDOWN ? "gamepadpressed" : "gamepadreleased", std::move(vargs));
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
		vargs.push_back(objectArg(TYPE_JOYSTICK, stick));
		vargs.push_back(stringArg(name));
		vargs.push_back(Variant((double) value));
		return new Message("gamepadaxis", std::move(vargs));
	}
	case SDL_JOYDEVICEADDED:
		// The device's index, not an instance id.
		stick = joymodule->addJoystick(e.jdevice.which);
		if (stick == nullptr)
			return nullptr;
		vargs.push_back(objectArg(TYPE_JOYSTICK, stick));
		return new Message("joystickadded", std::move(vargs));
	case SDL_JOYDEVICEREMOVED:
		stick = joymodule->getJoystickFromID(e.jdevice.which);
		if (stick == nullptr)
			return nullptr;
		joymodule->removeJoystick(stick);
		vargs.push_back(objectArg(TYPE_JOYSTICK, stick));
		return new Message("joystickremoved", std::move(vargs));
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
	return 1;
}

} // sdl
} // event
} // dido
