/*
 * Drives the SDL window class with real offscreen contexts and checks its answers, its calls to
 * the graphics module, its message boxes and its fallbacks when a context can't be had as asked.
 * WindowTest builds a fresh window for each test that uses it. ScriptedWindowTest adds
 * replacements for the window's static driver functions, which record each creation attempt and
 * can refuse sRGB or report another version. Those replacements share file-level variables with
 * the tests, so its SetUp resets them and its TearDown puts the real driver back.
 */
#include "modules/window/sdl/Window.h"
#include "modules/graphics/Graphics.h"
#include "modules/graphics/ContextVersion.h"
#include "common/StrongRef.h"
#include "fake_graphics.h"
#include "uikit/messagebox.h"
#include "modules/image/magpie/ImageData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <ostream>
#include <cstdlib>
#include <string>
#include <vector>

using namespace dido;
using dido::window::Window;
using dido::window::WindowSettings;

namespace
{

// A real window and GL context from Mesa, without a display server.
struct WindowTest : public ::testing::Test
{
	void SetUp() override
	{
		// SDL reads this variable when its video subsystem starts, so it has to be set before the
		// window object exists.
		setenv("SDL_VIDEODRIVER", "offscreen", 1);
		graphics::setGammaCorrect(false);
		window = new window::sdl::Window();
	}

	void TearDown() override
	{
		window->release();
		// A test's hook may capture that test's locals by reference, and those are gone by now, so
		// it must not stay installed for the next test.
		platform::setMessageBoxHook(nullptr);
		unsetenv("SDL_VIDEODRIVER");
	}

	Window *window = nullptr;
};

// A copy of one message box request. The strings are copied because the hook's data need not
// outlive the call.
struct Box
{
	Uint32 flags;
	std::string title;
	std::string message;
	bool attached;
	std::vector<std::pair<std::string, Uint32>> buttons;
};

} // anonymous

TEST_F(WindowTest, BeforeAnyWindowTheDefaultsAnswer)
{
	int w = 0, h = 0;
	WindowSettings s;
	// Starts from a value that is not the default, so the check below proves that getWindow
	// overwrites it. The position variables start at 1 for the same reason.
	s.msaa = 7;
	window->getWindow(w, h, s);
	EXPECT_EQ(w, 800);
	EXPECT_EQ(h, 600);
	EXPECT_EQ(s.msaa, 0);
	EXPECT_EQ(s.display, 0);
	EXPECT_EQ(s.refreshrate, 0.0);
	EXPECT_FALSE(window->isOpen());

	int x = 1, y = 1, d = 1;
	window->getPosition(x, y, d);
	EXPECT_EQ(x + y + d, 0);
	EXPECT_FALSE(window->isMaximized());
	EXPECT_FALSE(window->hasFocus());
}

TEST_F(WindowTest, TheGraphicsModuleFollowsTheContext)
{
	StrongRef<FakeGraphics> gfx = adopt(new FakeGraphics());

	WindowSettings s;
	s.resizable = true;
	ASSERT_TRUE(window->setWindow(640, 480, &s));
	EXPECT_TRUE(window->isOpen());

	// Re-creating closes the old context first.
	ASSERT_TRUE(window->setWindow(320, 200, &s));
	EXPECT_TRUE(window->onSizeChanged(320, 200));
	window->close();
	EXPECT_FALSE(window->isOpen());
	EXPECT_FALSE(window->onSizeChanged(10, 10));

	// In order: the first setWindow gives a pair even though nothing was open before, the second
	// gives another pair, then come the resize and the close. The resize after closing returns
	// false and must add no entry.
	std::vector<std::string> expected = {
		"unSetMode", "setMode(640,480)",
		"unSetMode", "setMode(320,200)",
		"setViewportSize(320,200)",
		"unSetMode",
	};
	EXPECT_EQ(gfx->calls, expected);
}

TEST_F(WindowTest, SettingsAreReadBackFromThePlatform)
{
	WindowSettings s;
	s.msaa = 16; // this Mesa offers 0 or 4 samples: the window falls back to none
	s.resizable = true;
	// Out-of-range requests are corrected rather than refused: the minimum width of -5 reads back
	// as 1, and display 7 reads back as 0.
	s.minwidth = -5;
	s.display = 7;
	ASSERT_TRUE(window->setWindow(640, 480, &s));

	int w = 0, h = 0;
	WindowSettings got;
	window->getWindow(w, h, got);
	EXPECT_EQ(w, 640);
	EXPECT_EQ(h, 480);
	EXPECT_EQ(got.msaa, 0);
	EXPECT_TRUE(got.resizable);
	EXPECT_EQ(got.minwidth, 1);
	EXPECT_EQ(got.display, 0);
	EXPECT_FALSE(got.fullscreen);

	// Width and height 0 ask for the desktop size.
	ASSERT_TRUE(window->setWindow(0, 0, nullptr));
	int dw = 0, dh = 0;
	window->getDesktopDimensions(0, dw, dh);
	window->getWindow(w, h, got);
	EXPECT_EQ(w, dw);
	EXPECT_EQ(h, dh);

	// A display index that doesn't exist yields 0 x 0.
	window->getDesktopDimensions(5, dw, dh);
	EXPECT_EQ(dw + dh, 0);
}

TEST_F(WindowTest, PixelConversionsStayFiniteForAZeroSizedWindow)
{
	ASSERT_TRUE(window->setWindow(640, 480, nullptr));
	EXPECT_EQ(window->getPixelScale(), 1.0);

	// Some drivers report 0 x 0 while minimised.
	window->onSizeChanged(0, 0);
	// A ratio taken from a zero size would turn these into infinity or NaN, and the second
	// conversion would carry that on, so both directions are checked.
	double x = 10, y = 20;
	window->windowToPixelCoords(&x, &y);
	EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
	window->pixelToWindowCoords(&x, &y);
	EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
	EXPECT_TRUE(std::isfinite(window->getPixelScale()));
	EXPECT_TRUE(std::isfinite(window->fromPixels(3.0)));
	window->windowToPixelCoords(nullptr, nullptr);
}

TEST_F(WindowTest, MessageBoxesGoThroughThePlatformHook)
{
	std::vector<Box> boxes;
	int reply = 1;
	// Stands in for SDL's message box call: 0 reports success, and the button at index reply
	// counts as pressed. The id is written only when the caller passed somewhere to put it.
	platform::setMessageBoxHook([&](const SDL_MessageBoxData &d, int *buttonid) {
		Box b = {d.flags, d.title, d.message, d.window != nullptr, {}};
		for (int i = 0; i < d.numbuttons; i++)
			b.buttons.push_back({d.buttons[i].text, d.buttons[i].flags});
		boxes.push_back(b);
		if (buttonid != nullptr)
			*buttonid = d.buttons[reply].buttonid;
		return 0;
	});

	EXPECT_TRUE(window->showMessageBox("t", "m", Window::MESSAGEBOX_WARNING, true));
	ASSERT_TRUE(window->setWindow(320, 240, nullptr));
	EXPECT_TRUE(window->showMessageBox("t", "m", Window::MESSAGEBOX_ERROR, true));

	// Enter is button 0 and escape is button 2, so "a" and "c" each carry one flag and "b" none.
	// The hook presses index 1, which is the value showMessageBox must return.
	Window::MessageBoxData data = {Window::MESSAGEBOX_INFO, "Quit?", "", {"a", "b", "c"}, 0, 2, false};
	EXPECT_EQ(window->showMessageBox(data), 1);

	// With one button serving both keys, its two flags must be combined; setting one must not
	// replace the other.
	data.enterButtonIndex = data.escapeButtonIndex = 1;
	data.attachToWindow = true;
	window->showMessageBox(data);

	ASSERT_EQ(boxes.size(), 4u);
	EXPECT_EQ(boxes[0].flags, (Uint32) SDL_MESSAGEBOX_WARNING);
	EXPECT_FALSE(boxes[0].attached); // no window yet
	EXPECT_EQ(boxes[1].flags, (Uint32) SDL_MESSAGEBOX_ERROR);
	EXPECT_TRUE(boxes[1].attached);
	EXPECT_FALSE(boxes[2].attached);
	const Uint32 RET = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, ESC = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
	std::vector<std::pair<std::string, Uint32>> three = {{"a", RET}, {"b", 0}, {"c", ESC}};
	EXPECT_EQ(boxes[2].buttons, three);
	std::vector<std::pair<std::string, Uint32>> both = {{"a", 0}, {"b", RET | ESC}, {"c", 0}};
	EXPECT_EQ(boxes[3].buttons, both);
	EXPECT_TRUE(boxes[3].attached);
}

TEST_F(WindowTest, TheIconIsKeptUntilAWindowTakesIt)
{
	StrongRef<image::ImageData> icon = adopt<image::ImageData>(new image::magpie::ImageData({}, 2, 2));

	EXPECT_FALSE(window->setIcon(nullptr));
	// False here means only that no window could take the icon yet; getIcon still returns it.
	EXPECT_FALSE(window->setIcon(icon.get()));
	EXPECT_EQ(window->getIcon(), icon.get());
	ASSERT_TRUE(window->setWindow(64, 64, nullptr));
	EXPECT_TRUE(window->setIcon(icon.get()));
}

TEST(WindowNames, SettingTypeAndBoxNames)
{
	// The order must match the Setting enum, because the loop compares each value with its index.
	// A new setting needs its name added at the same position.
	const char *names[] = {"fullscreen", "fullscreentype", "vsync", "msaa", "resizable", "minwidth", "minheight",
		"borderless", "centered", "display", "highdpi", "refreshrate", "x", "y"};
	for (int i = 0; i < Window::SETTING_MAX_ENUM; i++)
	{
		Window::Setting s;
		const char *name = nullptr;
		ASSERT_TRUE(Window::getConstant(names[i], s)) << names[i];
		EXPECT_EQ((int) s, i);
		ASSERT_TRUE(Window::getConstant(s, name));
		EXPECT_STREQ(name, names[i]);
	}
	Window::Setting s;
	// Lookup is exact: neither a misspelling nor a different case matches.
	EXPECT_FALSE(Window::getConstant("fullscren", s));
	EXPECT_FALSE(Window::getConstant("Fullscreen", s));

	Window::FullscreenType t;
	const char *name = nullptr;
	EXPECT_TRUE(Window::getConstant("exclusive", t) && t == Window::FULLSCREEN_EXCLUSIVE);
	EXPECT_FALSE(Window::getConstant(Window::FULLSCREEN_MAX_ENUM, name));
	Window::MessageBoxType b;
	EXPECT_TRUE(Window::getConstant("warning", b) && b == Window::MESSAGEBOX_WARNING);
}

namespace
{

// One creation attempt as the window made it: the framebuffer and context it asked for.
struct Attempt
{
	int samples;
	int srgb;
	bool gles;
	int major;

	bool operator==(const Attempt &o) const
	{
		return samples == o.samples && srgb == o.srgb && gles == o.gles && major == o.major;
	}
};

// Lets a failed comparison print readable attempts, such as "{4 samples, srgb 1, GL 2}".
std::ostream &operator<<(std::ostream &os, const Attempt &a)
{
	return os << "{" << a.samples << " samples, srgb " << a.srgb << (a.gles ? ", ES " : ", GL ") << a.major << "}";
}

std::vector<Attempt> attempts;
// The last value set for each attribute. Reading one that was never set gives 0.
std::map<SDL_GLattr, int> requested;

// Notes the value and still passes it to SDL, so the real window is created with the same
// attributes.
int recordAttribute(SDL_GLattr attr, int value)
{
	requested[attr] = value;
	return SDL_GL_SetAttribute(attr, value);
}
bool refuseSRGB = false;
const char *reportedVersion = nullptr; // a desktop context's version text, when set

// Takes its snapshot before deciding on a refusal, so failed attempts appear in the list too. A
// refusal looks like SDL's own: an error text and a null window.
SDL_Window *scriptedCreateWindow(const char *title, int x, int y, int w, int h, Uint32 flags)
{
	Attempt a = {};
	a.samples = requested[SDL_GL_MULTISAMPLESAMPLES];
	a.srgb = requested[SDL_GL_FRAMEBUFFER_SRGB_CAPABLE];
	a.gles = requested[SDL_GL_CONTEXT_PROFILE_MASK] == SDL_GL_CONTEXT_PROFILE_ES;
	a.major = requested[SDL_GL_CONTEXT_MAJOR_VERSION];
	attempts.push_back(a);
	if (refuseSRGB && a.srgb)
	{
		SDL_SetError("no sRGB framebuffer");
		return nullptr;
	}
	return SDL_CreateWindow(title, x, y, w, h, flags);
}

const unsigned char *scriptedGetString(unsigned int name)
{
	typedef const unsigned char *(*GetString)(unsigned int);
	auto real = (GetString) SDL_GL_GetProcAddress("glGetString");
	// ES contexts keep their real text, so a fallback from desktop GL to ES can still pass the
	// version check.
	if (name == 0x1F02 && reportedVersion != nullptr && requested[SDL_GL_CONTEXT_PROFILE_MASK] != SDL_GL_CONTEXT_PROFILE_ES)
		return (const unsigned char *) reportedVersion;
	return real(name);
}

// Replaces just this one function; other names resolve to the real GL entry points.
void *scriptedGetProcAddress(const char *name)
{
	if (strcmp(name, "glGetString") == 0)
		return (void *) scriptedGetString;
	return SDL_GL_GetProcAddress(name);
}

struct ScriptedWindowTest : public WindowTest
{
	void SetUp() override
	{
		WindowTest::SetUp();
		attempts.clear();
		refuseSRGB = false;
		reportedVersion = nullptr;
		// The driver and the context check are static and outlive the window object, so both are
		// saved before being replaced and restored in TearDown. Otherwise later tests would run
		// with the scripted versions.
		saved = window::sdl::Window::driver;
		requested.clear();
		window::sdl::Window::driver = {scriptedCreateWindow, SDL_GL_CreateContext, scriptedGetProcAddress, recordAttribute};
		savedCheck = window::Window::contextCheck;
		window::Window::contextCheck = graphics::opengl::checkContextVersion;
		// Answers a box at once with success, so a failed attempt that reports itself can't hold
		// up the test.
		platform::setMessageBoxHook([](const SDL_MessageBoxData &, int *) { return 0; });
	}
	void TearDown() override
	{
		window::sdl::Window::driver = saved;
		window::Window::contextCheck = savedCheck;
		graphics::setGammaCorrect(false);
		WindowTest::TearDown();
	}

	window::sdl::Window::Driver saved;
	window::Window::ContextCheck savedCheck = nullptr;
};

} // anonymous

TEST_F(ScriptedWindowTest, WithoutAnSRGBFramebufferGammaCorrectionGoesOff)
{
	// The refusal looks only at sRGB, so dropping samples alone can't help: {4, 1} and {0, 1} both
	// fail, and {4, 0} is the first to succeed.
	refuseSRGB = true;
	graphics::setGammaCorrect(true);

	WindowSettings s;
	s.msaa = 4;
	ASSERT_TRUE(window->setWindow(64, 64, &s));

	// Desktop GL first here; samples dropped before sRGB, then sRGB dropped with the samples kept.
	std::vector<Attempt> expected = {{4, 1, false, 2}, {0, 1, false, 2}, {4, 0, false, 2}};
	EXPECT_EQ(attempts, expected);
	EXPECT_FALSE(graphics::isGammaCorrect());

	int w, h;
	WindowSettings got;
	window->getWindow(w, h, got);
	// Shows that the samples given up in the second attempt were asked for again and obtained.
	EXPECT_EQ(got.msaa, 4);
}

TEST_F(ScriptedWindowTest, AContextBelowTheVersionNeededIsPassedOver)
{
	// The desktop context reports 2.0: the window goes on to OpenGL ES 3.0.
	reportedVersion = "2.0 Mesa";
	ASSERT_TRUE(window->setWindow(64, 64, nullptr));
	// The first window is created, but its context fails the check on the reported text, which
	// leads to the second attempt. Samples and sRGB are 0 because no settings were passed and
	// gamma correction is off.
	std::vector<Attempt> expected = {{0, 0, false, 2}, {0, 0, true, 3}};
	EXPECT_EQ(attempts, expected);

	// ES preferred, as on the device: ES 3.0 first, and no desktop context at all.
	attempts.clear();
	// The variable takes effect on an already constructed window, at its next setWindow. It is
	// removed straight afterwards so that later tests get the usual order.
	setenv("DIDO_GRAPHICS_USE_OPENGLES", "1", 1);
	ASSERT_TRUE(window->setWindow(64, 64, nullptr));
	unsetenv("DIDO_GRAPHICS_USE_OPENGLES");
	expected = {{0, 0, true, 3}};
	EXPECT_EQ(attempts, expected);
}
