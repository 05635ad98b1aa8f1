/*
 * Keeps one SDL window and its GL context, and rebuilds the pair when a new mode is set. setWindow
 * turns the wanted settings into SDL flags, closes what exists and has createWindowAndContext try
 * GL versions and framebuffer options until a pair works. updateSettings then reads what SDL
 * really gave into the shared settings and sizes, which getWindow and the unit conversions use. A
 * live renderer hears of a new mode after that readback, and of a close before the context goes.
 * Title, icon and mouse grab are remembered without a window and applied to the next one.
 */
#include "Window.h"
#include "common/Exception.h"
#include "common/Renderer.h"
#include "common/gamma.h"
#include "uikit/messagebox.h"
#include "uikit/screen.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <iterator>
#include <cstring>
#include <iostream>

namespace dido
{
namespace window
{
namespace sdl
{

namespace
{

// Only the first character decides: "0" is off, "1" is on, and so is a word such as "false". An
// unset hint is off.
bool hintIsOn(const char *name)
{
	const char *value = SDL_GetHint(name);
	return value != nullptr && value[0] != '0';
}

// The word list must end in a null pointer, which is what stops the loop. A match is by prefix and
// case counts.
bool startsWithAny(const char *s, const char *const *words)
{
	for (; *words != nullptr; words++)
	{
		if (strncmp(s, *words, strlen(*words)) == 0)
			return true;
	}
	return false;
}

// A zero size (a minimised window on some drivers) counts as one pixel per
// unit, so no infinity reaches input coordinates.
double ratio(int num, int den)
{
	if (num <= 0 || den <= 0)
		return 1.0;
	// A drawable 1600 pixels wide in an 800 unit window gives 2.0. The result is above zero in
	// either branch, so callers may divide by it.
	return (double) num / (double) den;
}

// What the window system is given of a title, as SDL reads it (up to a zero
// byte). Bytes that are no UTF-8 become U+FFFD: SDL's X11 video leaks the
// text of a title it cannot convert. A title longer than the system holds is
// cut before a whole character, at a quarter of its limit to leave room for
// the system's own encoding.
std::string shownTitle(const std::string &title)
{
	std::string text = title.c_str();
	std::string shown;
	shown.reserve(text.size());
	utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(shown));

	size_t limit = platform::maxWindowPropertyBytes() / 4;
	if (limit != 0 && shown.size() > limit)
	{
		// Steps back over UTF-8 continuation bytes (10xxxxxx) until end is on the first byte of a
		// character. With limit 10 and a three-byte character at bytes 9 to 11, byte 10 is a
		// continuation, so end becomes 9 and the whole character is dropped.
		size_t end = limit;
		while (end > 0 && (shown[end] & 0xC0) == 0x80)
			end--;
		shown.resize(end);
	}
	return shown;
}

} // anonymous

// Window and context creation, GL symbol lookup and attribute setting go through this table, so
// replacing an entry redirects those calls. Other SDL calls, deletion included, are made directly.
Window::Driver Window::driver = {SDL_CreateWindow, SDL_GL_CreateContext, SDL_GL_GetProcAddress, SDL_GL_SetAttribute};

Window::Window()
{
	if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0)
		throw Exception("Could not initialize SDL video subsystem (%s)", SDL_GetError());

	// As on the device, text input waits for the game; SDL starts it on a desktop.
	SDL_StopTextInput();

	// The screen stays lit while the engine runs.
	setDisplaySleepEnabled(false);

	// SDL_GetVersion tells the version of the library in use at run time, which may differ from
	// the headers. 2.0.3 sets the flag, 2.0.4 does not; it steers the sRGB and OpenGL ES 3 choices
	// made later.
	SDL_version version = {};
	SDL_GetVersion(&version);
	hasSDL203orEarlier = (version.major == 2 && version.minor == 0 && version.patch <= 3);
}

Window::~Window()
{
	// The order matters: the context and window go first, then the extra hold on the GL library,
	// then the video subsystem they all live in.
	close();
	if (holdsGLLibrary)
		SDL_GL_UnloadLibrary();
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

const char *Window::getName() const
{
	return "dido.window.sdl";
}

// SDL reads these attributes when it makes a window and context, so they must be set before each
// attempt. They also persist between attempts, which is why a retry calls this again with the
// reduced options.
void Window::setGLFramebufferAttributes(int msaa, bool sRGB)
{
	driver.setAttribute(SDL_GL_RED_SIZE, 8);
	driver.setAttribute(SDL_GL_GREEN_SIZE, 8);
	driver.setAttribute(SDL_GL_BLUE_SIZE, 8);
	driver.setAttribute(SDL_GL_ALPHA_SIZE, 8);
	driver.setAttribute(SDL_GL_DOUBLEBUFFER, 1);
	driver.setAttribute(SDL_GL_STENCIL_SIZE, 8);
	driver.setAttribute(SDL_GL_RETAINED_BACKING, 0);

	// Zero is written out rather than skipped, or the samples of an earlier attempt would still be
	// asked for.
	driver.setAttribute(SDL_GL_MULTISAMPLEBUFFERS, msaa > 0 ? 1 : 0);
	driver.setAttribute(SDL_GL_MULTISAMPLESAMPLES, msaa > 0 ? msaa : 0);

	driver.setAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, sRGB ? 1 : 0);

	// Old SDL on X11 fails to make a window at all when asked for sRGB.
	const char *videodriver = SDL_GetCurrentVideoDriver();
	if (videodriver != nullptr && strncmp(videodriver, "x11", 3) == 0 && hasSDL203orEarlier)
		driver.setAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);
}

// Like the framebuffer attributes, these take effect at the next creation. A debug request for
// OpenGL ES 3.0 gets the ES profile plus the debug flag; on desktop GL it gets the compatibility
// profile, and without debug the mask stays 0, SDL's default.
void Window::setGLContextAttributes(const ContextAttribs &attribs)
{
	int profilemask = 0;
	int contextflags = 0;

	if (attribs.gles)
		profilemask = SDL_GL_CONTEXT_PROFILE_ES;
	else if (attribs.debug)
		profilemask = SDL_GL_CONTEXT_PROFILE_COMPATIBILITY;

	if (attribs.debug)
		contextflags |= SDL_GL_CONTEXT_DEBUG_FLAG;

	driver.setAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, attribs.versionMajor);
	driver.setAttribute(SDL_GL_CONTEXT_MINOR_VERSION, attribs.versionMinor);
	driver.setAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profilemask);
	driver.setAttribute(SDL_GL_CONTEXT_FLAGS, contextflags);
}

// Needs the new context to be current, as SDL_GL_CreateContext leaves it, because the check may
// query GL through the loader.
bool Window::checkGLVersion(const ContextAttribs &attribs, std::string &outversion)
{
	if (contextCheck == nullptr)
		return true;
	return contextCheck(driver.getProcAddress, attribs.gles, attribs.versionMajor, attribs.versionMinor, outversion);
}

// Can be called in any state, since each pointer is tested and then cleared. The context is
// deleted before the window it was made for.
void Window::destroyWindowAndContext()
{
	if (context != nullptr)
	{
		SDL_GL_DeleteContext(context);
		context = nullptr;
	}
	if (window != nullptr)
	{
		SDL_DestroyWindow(window);
		window = nullptr;
		// Drops queued window events, so the event loop does not act on news of a window that is
		// gone.
		SDL_FlushEvent(SDL_WINDOWEVENT);
	}
}

// Tries each GL version with the asked framebuffer options, then with fewer. On success open is
// set and the gamma flag matches the framebuffer asked for; on failure the reason is reported,
// everything is closed and false comes back.
bool Window::createWindowAndContext(int x, int y, int w, int h, Uint32 windowflags, int msaa)
{
	static const char *const esDrivers[] = {"RPI", "Android", "uikit", "winrt", "emscripten", nullptr};

	bool preferGLES = false;
	const char *videodriver = SDL_GetCurrentVideoDriver();
	if (videodriver != nullptr && startsWithAny(videodriver, esDrivers))
	{
		preferGLES = true;
		// Old SDL on these drivers cannot make an sRGB framebuffer.
		if (hasSDL203orEarlier)
			graphics::setGammaCorrect(false);
	}
	else
		preferGLES = hintIsOn("DIDO_GRAPHICS_USE_OPENGLES");

	bool debug = hintIsOn("DIDO_GRAPHICS_DEBUG");

	// In order of preference, as major, minor, ES and debug: desktop 2.1, then ES 3.0, then ES
	// 2.0.
	std::vector<ContextAttribs> attribslist = {
		{2, 1, false, debug},
		{3, 0, true, debug},
		{2, 0, true, debug},
	};

	if (hasSDL203orEarlier)
	{
		attribslist.erase(std::remove_if(attribslist.begin(), attribslist.end(),
			[](const ContextAttribs &a) { return a.gles && a.versionMajor > 2; }), attribslist.end());
	}

	// Moves desktop GL to the end: 2.1, ES 3.0, ES 2.0 becomes ES 3.0, ES 2.0, 2.1. Where ES 3.0
	// was erased above, the result is ES 2.0, 2.1.
	if (preferGLES)
		std::rotate(attribslist.begin(), attribslist.begin() + 1, attribslist.end());

	std::string windowerror;
	std::string contexterror;
	std::string glversion;

	// One attempt with the attributes now set. It leaves either both window and context or
	// neither, so the retries below need only test window to notice a failure of any of the steps.
	auto create = [&](const ContextAttribs &attribs) -> bool
	{
		destroyWindowAndContext();

		window = driver.createWindow(shownTitle(title).c_str(), x, y, w, h, windowflags);
		if (window == nullptr)
		{
			windowerror = std::string(SDL_GetError());
			return false;
		}

		context = driver.createContext(window);
		if (context == nullptr)
			contexterror = std::string(SDL_GetError());

		// A driver may hand out a context older than the one asked for; such a context counts as a
		// failure and the version text is kept for the error message.
		if (context != nullptr && !checkGLVersion(attribs, glversion))
		{
			SDL_GL_DeleteContext(context);
			context = nullptr;
		}

		// The window is dropped along with the failed context because its pixel format was fixed
		// at creation; other framebuffer attributes need a new window.
		if (context == nullptr)
		{
			SDL_DestroyWindow(window);
			window = nullptr;
			SDL_FlushEvent(SDL_WINDOWEVENT);
			return false;
		}
		return true;
	};

	for (const ContextAttribs &attribs : attribslist)
	{
		// Both start afresh for each GL version, so options given up for one version are asked for
		// again with the next.
		bool sRGB = graphics::isGammaCorrect();
		int curMSAA = msaa;

		setGLFramebufferAttributes(curMSAA, sRGB);
		setGLContextAttributes(attribs);

		windowerror.clear();
		contexterror.clear();

		create(attribs);

		// Retries run from the least loss to the greatest: without MSAA, then without sRGB but
		// with MSAA, then without both. A request for 4 samples and sRGB can thus take four
		// attempts for each version.
		if (window == nullptr && curMSAA > 0)
		{
			setGLFramebufferAttributes(0, sRGB);
			if (create(attribs))
				curMSAA = 0;
		}

		if (window == nullptr && sRGB)
		{
			setGLFramebufferAttributes(curMSAA, false);
			if (create(attribs))
				sRGB = false;
		}

		if (window == nullptr && curMSAA > 0 && sRGB)
		{
			setGLFramebufferAttributes(0, false);
			if (create(attribs))
				sRGB = false;
		}

		if (window != nullptr && context != nullptr)
		{
			// Records whether sRGB survived the retries, so that later users of the flag agree
			// with the framebuffer that was requested.
			graphics::setGammaCorrect(sRGB);
			break;
		}
	}

	// SDL unloads the GL library with the last window, which would leave the
	// loaded GL entry points dangling while a script still calls them after
	// close (without a context they do nothing, as on the device): hold it
	// for the module's life.
	if (context != nullptr && !holdsGLLibrary)
		holdsGLLibrary = SDL_GL_LoadLibrary(nullptr) == 0;

	if (context == nullptr || window == nullptr)
	{
		std::string boxtitle = "Unable to create OpenGL window";
		std::string message = "This program requires a graphics card and video drivers which support OpenGL 2.1 or OpenGL ES 2.";

		// A version text from any attempt comes first, since it shows that a context was made but
		// refused. The two error texts are cleared for each GL version, so they describe the last
		// one tried.
		if (!glversion.empty())
			message += "\n\nDetected OpenGL version:\n" + glversion;
		else if (!contexterror.empty())
			message += "\n\nOpenGL context creation error: " + contexterror;
		else if (!windowerror.empty())
			message += "\n\nSDL window creation error: " + windowerror;

		std::cerr << boxtitle << std::endl << message << std::endl;

		// The box once per module; every failure is printed.
		if (!displayedWindowError)
		{
			showMessageBox(boxtitle, message, MESSAGEBOX_ERROR, false);
			displayedWindowError = true;
		}

		close();
		return false;
	}

	open = true;
	return true;
}

// Makes a new window even when one is open. The two early failures, a smallest size above the
// limit and no usable fullscreen mode, return before close(), so the present window is left as it
// was.
bool Window::setWindow(int width, int height, WindowSettings *settings)
{
	WindowSettings f;
	if (settings != nullptr)
		f = *settings;

	f.minwidth = std::max(f.minwidth, 1);
	f.minheight = std::max(f.minheight, 1);

	// SDL makes no window larger than this; a larger smallest size would
	// reach the window system cut to its own number of bits.
	const int LARGEST_WINDOW = 16384;
	if (f.minwidth > LARGEST_WINDOW || f.minheight > LARGEST_WINDOW)
		return false;

	// With two displays, 5 becomes 1 and -3 becomes 0. SDL reporting no displays or an error makes
	// the upper bound negative, and the next test brings that back to 0.
	f.display = std::min(std::max(f.display, 0), getDisplayCount() - 1);
	if (f.display < 0)
		f.display = 0;

	// One zero is enough to replace both sizes: 0 by 600 on a 1920 by 1080 desktop gives 1920 by
	// 1080.
	if (width == 0 || height == 0)
	{
		SDL_DisplayMode mode = {};
		SDL_GetDesktopDisplayMode(f.display, &mode);
		width = mode.w;
		height = mode.h;
	}

	Uint32 sdlflags = SDL_WINDOW_OPENGL;

	if (f.fullscreen)
	{
		if (f.fstype == FULLSCREEN_DESKTOP)
			sdlflags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
		else
		{
			// Zero format and refresh rate leave those to SDL. When no mode is large enough the
			// search gives null, and mode 0, the first in SDL's largest-first list, is used.
			SDL_DisplayMode wanted = {0, width, height, 0, nullptr};
			SDL_DisplayMode mode = {};
			if (SDL_GetClosestDisplayMode(f.display, &wanted, &mode) == nullptr)
			{
				if (SDL_GetDisplayMode(f.display, 0, &mode) < 0)
					return false;
			}
			sdlflags |= SDL_WINDOW_FULLSCREEN;
			width = mode.w;
			height = mode.h;
		}
	}

	if (f.resizable)
		sdlflags |= SDL_WINDOW_RESIZABLE;
	if (f.borderless)
		sdlflags |= SDL_WINDOW_BORDERLESS;
	if (f.highdpi)
		sdlflags |= SDL_WINDOW_ALLOW_HIGHDPI;

	int x = f.x;
	int y = f.y;

	// The asked position is relative to its display while SDL wants global coordinates: x 100 on a
	// display that starts at 1920 becomes 2020. Fullscreen ignores the asked position.
	if (f.useposition && !f.fullscreen)
	{
		SDL_Rect displaybounds = {};
		SDL_GetDisplayBounds(f.display, &displaybounds);
		x += displaybounds.x;
		y += displaybounds.y;
	}
	else
	{
		if (f.centered)
			x = y = SDL_WINDOWPOS_CENTERED_DISPLAY(f.display);
		else
			x = y = SDL_WINDOWPOS_UNDEFINED_DISPLAY(f.display);
	}

	// What to make again when the new mode cannot be had, so that the game
	// keeps a window.
	bool hadWindow = window != nullptr;
	int oldWidth = 0, oldHeight = 0;
	WindowSettings old;
	if (hadWindow)
	{
		// Must run before close(), while SDL can still be asked for the size, position and flags
		// of the old window.
		updateSettings(this->settings, false);
		oldWidth = windowWidth;
		oldHeight = windowHeight;
		old = this->settings;
	}

	close();

	if (!createWindowAndContext(x, y, width, height, sdlflags, f.msaa))
	{
		// The call goes only one level deep: close() has cleared window, so hadWindow is false
		// inside it. The result stays false even if the old window comes back, as the new mode was
		// not had.
		if (hadWindow)
			setWindow(oldWidth, oldHeight, &old);
		return false;
	}

	// A new SDL window starts without icon or grab, so the remembered ones are applied again.
	if (icon.get() != nullptr)
		setIcon(icon.get());
	setMouseGrab(mouseGrabbed);

	SDL_SetWindowMinimumSize(window, f.minwidth, f.minheight);

	if ((f.centered || f.useposition) && !f.fullscreen)
		SDL_SetWindowPosition(window, x, y);

	SDL_RaiseWindow(window);

	// Set before updateSettings, which reads the interval back; a driver that refuses vsync then
	// shows up in the settings.
	SDL_GL_SetSwapInterval(f.vsync ? 1 : 0);

	updateSettings(f, false);

	// Comes last because setMode takes the pixel size that updateSettings has just filled in.
	if (Renderer *gfx = Renderer::live())
		gfx->setMode(pixelWidth, pixelHeight);

	return true;
}

// The arguments are in window units. The pixel size is asked from SDL, as it can be larger on a
// high density display.
bool Window::onSizeChanged(int width, int height)
{
	if (window == nullptr)
		return false;

	windowWidth = width;
	windowHeight = height;

	SDL_GL_GetDrawableSize(window, &pixelWidth, &pixelHeight);

	if (Renderer *gfx = Renderer::live())
		gfx->setViewportSize(pixelWidth, pixelHeight);

	return true;
}

// Needs an open window. Flags, sizes, samples and vsync are read from SDL; the smallest size,
// centring and the windowed fullscreen type come from newsettings, which may be the settings
// member itself.
void Window::updateSettings(const WindowSettings &newsettings, bool updateGraphicsViewport)
{
	Uint32 wflags = SDL_GetWindowFlags(window);

	SDL_GetWindowSize(window, &windowWidth, &windowHeight);
	SDL_GL_GetDrawableSize(window, &pixelWidth, &pixelHeight);

	// The desktop flag contains the plain fullscreen bit, so it is compared as a whole and tested
	// first; the other order would report desktop fullscreen as exclusive.
	if ((wflags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP)
	{
		settings.fullscreen = true;
		settings.fstype = FULLSCREEN_DESKTOP;
	}
	else if ((wflags & SDL_WINDOW_FULLSCREEN) == SDL_WINDOW_FULLSCREEN)
	{
		settings.fullscreen = true;
		settings.fstype = FULLSCREEN_EXCLUSIVE;
	}
	else
	{
		settings.fullscreen = false;
		settings.fstype = newsettings.fstype;
	}

	settings.minwidth = newsettings.minwidth;
	settings.minheight = newsettings.minheight;

	settings.resizable = (wflags & SDL_WINDOW_RESIZABLE) != 0;
	settings.borderless = (wflags & SDL_WINDOW_BORDERLESS) != 0;
	settings.centered = newsettings.centered;

	// Also fills settings.display, which the refresh rate query further down depends on.
	getPosition(settings.x, settings.y, settings.display);

	settings.highdpi = (wflags & SDL_WINDOW_ALLOW_HIGHDPI) != 0;

	// Only an exclusive fullscreen window gives the display back when it loses focus.
	if (settings.fullscreen && settings.fstype == FULLSCREEN_EXCLUSIVE)
		SDL_SetHint("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS", "1");
	else
		SDL_SetHint("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS", "0");

	int buffers = 0;
	int samples = 0;
	SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers);
	SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
	// This is what the context has: if MSAA was given up during creation, the setting reads 0 and
	// not the number asked for.
	settings.msaa = buffers > 0 ? samples : 0;

	settings.vsync = SDL_GL_GetSwapInterval() != 0;

	SDL_DisplayMode dmode = {};
	SDL_GetCurrentDisplayMode(settings.display, &dmode);
	settings.refreshrate = (double) dmode.refresh_rate;

	if (updateGraphicsViewport)
	{
		if (Renderer *gfx = Renderer::live())
			gfx->setViewportSize(pixelWidth, pixelHeight);
	}
}

// Not a plain getter: with a window open it refreshes the settings and passes the drawable size to
// the renderer. Without one it returns the last known values.
void Window::getWindow(int &width, int &height, WindowSettings &newsettings)
{
	if (window != nullptr)
		updateSettings(settings, true);

	width = windowWidth;
	height = windowHeight;
	newsettings = settings;
}

void Window::close()
{
	// The renderer is told while the context still exists, so that its GL calls still have one to
	// act on.
	if (Renderer *gfx = Renderer::live())
		gfx->unSetMode();

	destroyWindowAndContext();
	open = false;
}

// Switches the existing window, keeping its GL context. If SDL refuses, the stored settings are
// left unchanged.
bool Window::setFullscreen(bool fullscreen, FullscreenType fstype)
{
	if (window == nullptr)
		return false;

	WindowSettings newsettings = settings;
	newsettings.fullscreen = fullscreen;
	newsettings.fstype = fstype;

	Uint32 sdlflags = 0;

	if (fullscreen)
	{
		if (fstype == FULLSCREEN_DESKTOP)
			sdlflags = SDL_WINDOW_FULLSCREEN_DESKTOP;
		else
		{
			sdlflags = SDL_WINDOW_FULLSCREEN;

			// The mode nearest the current window size on the window's own display is used. If SDL
			// finds none, the window size itself is asked for.
			SDL_DisplayMode mode = {};
			mode.w = windowWidth;
			mode.h = windowHeight;

			SDL_DisplayMode closest = mode;
			if (SDL_GetClosestDisplayMode(SDL_GetWindowDisplayIndex(window), &mode, &closest) != nullptr)
				mode = closest;
			SDL_SetWindowDisplayMode(window, &mode);
		}
	}

	if (SDL_SetWindowFullscreen(window, sdlflags) != 0)
		return false;

	SDL_GL_MakeCurrent(window, context);
	updateSettings(newsettings, true);

	if (!fullscreen)
		SDL_SetWindowMinimumSize(window, settings.minwidth, settings.minheight);

	return true;
}

bool Window::setFullscreen(bool fullscreen)
{
	return setFullscreen(fullscreen, settings.fstype);
}

int Window::getDisplayCount() const
{
	return SDL_GetNumVideoDisplays();
}

const char *Window::getDisplayName(int displayindex) const
{
	const char *name = SDL_GetDisplayName(displayindex);
	// The message counts displays from 1, so index 0 is reported as 1.
	if (name == nullptr)
		throw Exception("Invalid display index: %d", displayindex + 1);
	return name;
}

std::vector<Window::WindowSize> Window::getFullscreenSizes(int displayindex) const
{
	std::vector<WindowSize> sizes;

	for (int i = 0; i < SDL_GetNumDisplayModes(displayindex); i++)
	{
		SDL_DisplayMode mode = {};
		SDL_GetDisplayMode(displayindex, i, &mode);

		WindowSize w = {mode.w, mode.h};
		// SDL lists a size once for each refresh rate and pixel format; 1920 by 1080 at 60 and at
		// 144 Hz becomes one entry. The first of each is kept, so SDL's order stays.
		bool known = std::any_of(sizes.begin(), sizes.end(),
			[&](const WindowSize &s) { return s.width == w.width && s.height == w.height; });
		if (!known)
			sizes.push_back(w);
	}

	return sizes;
}

void Window::getDesktopDimensions(int displayindex, int &width, int &height) const
{
	// An index out of range leaves both sizes at 0 and raises no error.
	width = 0;
	height = 0;
	if (displayindex >= 0 && displayindex < getDisplayCount())
	{
		SDL_DisplayMode mode = {};
		SDL_GetDesktopDisplayMode(displayindex, &mode);
		width = mode.w;
		height = mode.h;
	}
}

void Window::setPosition(int x, int y, int displayindex)
{
	if (window == nullptr)
		return;

	displayindex = std::min(std::max(displayindex, 0), getDisplayCount() - 1);

	SDL_Rect displaybounds = {};
	SDL_GetDisplayBounds(displayindex, &displaybounds);

	SDL_SetWindowPosition(window, displaybounds.x + x, displaybounds.y + y);
	// Makes setWindow put the window back at its coordinates instead of centring it when it has to
	// restore the old mode.
	settings.useposition = true;
}

// The reverse of setPosition: a window at global (2020, 50) on a display that starts at (1920, 0)
// gives (100, 50).
void Window::getPosition(int &x, int &y, int &displayindex)
{
	if (window == nullptr)
	{
		x = y = 0;
		displayindex = 0;
		return;
	}

	displayindex = std::max(SDL_GetWindowDisplayIndex(window), 0);

	SDL_GetWindowPosition(window, &x, &y);

	// A window at the global origin sits there whatever the display.
	if (x != 0 || y != 0)
	{
		SDL_Rect displaybounds = {};
		SDL_GetDisplayBounds(displayindex, &displaybounds);
		x -= displaybounds.x;
		y -= displaybounds.y;
	}
}

bool Window::isOpen() const
{
	return open;
}

void Window::setWindowTitle(const std::string &newtitle)
{
	title = newtitle;
	if (window != nullptr)
		SDL_SetWindowTitle(window, shownTitle(title).c_str());
}

const std::string &Window::getWindowTitle() const
{
	return title;
}

// False can also mean "kept for later": the image is stored before the window is tested, and
// setWindow applies it once there is a window.
bool Window::setIcon(image::ImageData *imgd)
{
	if (imgd == nullptr)
		return false;

	icon.set(imgd);

	if (window == nullptr)
		return false;

	// The masks put red in the lowest byte, which on a little-endian machine is the byte order R,
	// G, B, A in memory.
	Uint32 rmask = 0x000000FF;
	Uint32 gmask = 0x0000FF00;
	Uint32 bmask = 0x00FF0000;
	Uint32 amask = 0xFF000000;

	int w = imgd->getWidth();
	int h = imgd->getHeight();
	int bytesperpixel = 4;
	int pitch = w * bytesperpixel;

	// The icon goes to the window system as its size and a 32-bit value a pixel.
	size_t limit = platform::maxWindowPropertyBytes();
	// Two values for the size plus one a pixel, four bytes each: 256 by 256 needs 262152 bytes,
	// just over a limit of 262144. The sum is done in double so that large sizes cannot overflow
	// an int.
	if (limit != 0 && (2.0 + (double) w * (double) h) * 4.0 > (double) limit)
		return false;

	SDL_Surface *sdlicon = nullptr;
	{
		// Scripts on other threads may be writing the pixels.
		thread::Lock lock(imgd->getMutex());
		// The surface borrows the pixels and does not copy them, so the lock is held until
		// SDL_SetWindowIcon has read them. Freeing the surface later leaves the image's memory
		// alone.
		sdlicon = SDL_CreateRGBSurfaceFrom(imgd->getData(), w, h, bytesperpixel * 8, pitch, rmask, gmask, bmask, amask);
		if (sdlicon != nullptr)
			SDL_SetWindowIcon(window, sdlicon);
	}

	if (sdlicon == nullptr)
		return false;

	SDL_FreeSurface(sdlicon);
	return true;
}

image::ImageData *Window::getIcon()
{
	return icon.get();
}

void Window::setDisplaySleepEnabled(bool enable)
{
	if (enable)
		SDL_EnableScreenSaver();
	else
		SDL_DisableScreenSaver();
}

bool Window::isDisplaySleepEnabled() const
{
	return SDL_IsScreenSaverEnabled() != SDL_FALSE;
}

void Window::minimize()
{
	if (window != nullptr)
		SDL_MinimizeWindow(window);
}

void Window::maximize()
{
	if (window != nullptr)
	{
		SDL_MaximizeWindow(window);
		// Takes up the new size at once, for the unit conversions and the renderer, without
		// waiting for a size event.
		updateSettings(settings, true);
	}
}

bool Window::isMaximized() const
{
	return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
}

void Window::swapBuffers()
{
	SDL_GL_SwapWindow(window);
}

bool Window::hasFocus() const
{
	return window != nullptr && SDL_GetKeyboardFocus() == window;
}

bool Window::hasMouseFocus() const
{
	return window != nullptr && SDL_GetMouseFocus() == window;
}

bool Window::isVisible() const
{
	return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0;
}

void Window::setMouseGrab(bool grab)
{
	mouseGrabbed = grab;
	if (window != nullptr)
		SDL_SetWindowGrab(window, grab ? SDL_TRUE : SDL_FALSE);
}

bool Window::isMouseGrabbed() const
{
	// SDL's live state wins while a window exists; the remembered wish answers only without one.
	if (window != nullptr)
		return SDL_GetWindowGrab(window) != SDL_FALSE;
	return mouseGrabbed;
}

void Window::getPixelDimensions(int &w, int &h) const
{
	w = pixelWidth;
	h = pixelHeight;
}

// Each axis has its own ratio, and a null pointer skips that axis. pixelToWindowCoords swaps the
// ratio to undo this.
void Window::windowToPixelCoords(double *x, double *y) const
{
	if (x != nullptr)
		*x = (*x) * ratio(pixelWidth, windowWidth);
	if (y != nullptr)
		*y = (*y) * ratio(pixelHeight, windowHeight);
}

void Window::pixelToWindowCoords(double *x, double *y) const
{
	if (x != nullptr)
		*x = (*x) * ratio(windowWidth, pixelWidth);
	if (y != nullptr)
		*y = (*y) * ratio(windowHeight, pixelHeight);
}

// Taken from the height alone. toPixels and fromPixels use it for both axes, so they can differ
// from windowToPixelCoords where the width ratio is not the same.
double Window::getPixelScale() const
{
	return ratio(pixelHeight, windowHeight);
}

double Window::toPixels(double x) const
{
	return x * getPixelScale();
}

void Window::toPixels(double wx, double wy, double &px, double &py) const
{
	double scale = getPixelScale();
	px = wx * scale;
	py = wy * scale;
}

double Window::fromPixels(double x) const
{
	return x / getPixelScale();
}

void Window::fromPixels(double px, double py, double &wx, double &wy) const
{
	double scale = getPixelScale();
	wx = px / scale;
	wy = py / scale;
}

const void *Window::getHandle() const
{
	return window;
}

SDL_MessageBoxFlags Window::convertMessageBoxType(MessageBoxType type) const
{
	switch (type)
	{
	case MESSAGEBOX_ERROR:
		return SDL_MESSAGEBOX_ERROR;
	case MESSAGEBOX_WARNING:
		return SDL_MESSAGEBOX_WARNING;
	case MESSAGEBOX_INFO:
	default:
		return SDL_MESSAGEBOX_INFORMATION;
	}
}

bool Window::showMessageBox(const std::string &title, const std::string &message, MessageBoxType type, bool attachtowindow)
{
	SDL_MessageBoxData data = {};
	data.flags = convertMessageBoxType(type);
	data.window = attachtowindow ? window : nullptr;
	data.title = title.c_str();
	data.message = message.c_str();

	// Only a negative result, SDL's sign of failure, gives false; which button closed the box is
	// not asked.
	return platform::showMessageBox(data, nullptr) >= 0;
}

int Window::showMessageBox(const MessageBoxData &data)
{
	SDL_MessageBoxData sdldata = {};

	sdldata.flags = convertMessageBoxType(data.type);
	sdldata.title = data.title.c_str();
	sdldata.message = data.message.c_str();
	sdldata.window = data.attachToWindow ? window : nullptr;

	std::vector<SDL_MessageBoxButtonData> sdlbuttons;

	for (int i = 0; i < (int) data.buttons.size(); i++)
	{
		SDL_MessageBoxButtonData sdlbutton = {};

		// The id is the index in data.buttons, so the value returned can be used to index that
		// list. The text is borrowed from data, which outlives the call.
		sdlbutton.buttonid = i;
		sdlbutton.text = data.buttons[i].c_str();

		// Not exclusive: one button can answer both Return and Escape. An index outside the list
		// marks no button.
		if (i == data.enterButtonIndex)
			sdlbutton.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
		if (i == data.escapeButtonIndex)
			sdlbutton.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;

		sdlbuttons.push_back(sdlbutton);
	}

	sdldata.numbuttons = (int) sdlbuttons.size();
	sdldata.buttons = sdlbuttons.data();

	// Stays -2 if the call stores no button, which no index can equal.
	int pressedbutton = -2;
	platform::showMessageBox(sdldata, &pressedbutton);

	return pressedbutton;
}

void Window::requestAttention(bool)
{
	// The device has no way to ask for attention.
}

} // sdl
} // window
} // dido
