/*
 * Builds SDL events by hand, feeds them to the event module's convert and compares the resulting
 * message, rendered as text, with an expected string. Which other modules are live matters: with
 * no window, touch or keyboard module, values pass through plainly, and tests that register one
 * check the scaling, bookkeeping or filtering it brings. Some cases check side effects instead of
 * messages, such as the touch list, the graphics active flag or the freeing of dropped strings.
 * The tests that push to SDL's own queue use the same fixture, with pump moving events across and
 * poll taking messages out in order.
 */
#include "modules/event/sdl/Event.h"
#include "modules/touch/sdl/Touch.h"
#include "modules/keyboard/sdl/Keyboard.h"
#include "common/StrongRef.h"
#include "uikit/lifecycle.h"
#include "fake_graphics.h"
#include "fake_window.h"
#include "message_text.h"
#include "testing.h"

#include <gtest/gtest.h>
#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

using namespace dido;

namespace
{

// A message as text, ids as id:N.
std::string render(event::Message *m)
{
	// Touch ids reach Lua as light userdata, so the pointer value is printed as a number: finger 7
	// becomes id:7. Other types handed to the callback show as their Lua type name, which makes an
	// unexpected argument visible in the failure text.
	return messageText(m, "%g", [](lua_State *L, int i) {
		return lua_type(L, i) == LUA_TLIGHTUSERDATA ? "id:" + std::to_string((intptr_t) lua_touserdata(L, i))
			: std::string(lua_typename(L, lua_type(L, i)));
	});
}

// The window ID matches nothing, so a resize has no window to ask for its pixel size and the
// expected message repeats data1 and data2: resize(300, 200, 300, 200).
SDL_Event windowEvent(Uint8 kind, int d1 = 0, int d2 = 0)
{
	SDL_Event e = {};
	e.type = SDL_WINDOWEVENT;
	e.window.event = kind;
	e.window.windowID = 4242; // no such window
	e.window.data1 = d1;
	e.window.data2 = d2;
	return e;
}

// Passing SDL_TOUCH_MOUSEID as which marks a press SDL made up from a touch; it turns the last
// message argument to true.
SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0)
{
	SDL_Event e = {};
	e.type = type;
	e.button.button = button;
	e.button.x = x;
	e.button.y = y;
	e.button.which = which;
	return e;
}

// Positions and deltas are fractions of the window, as SDL reports them, not units or pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, float dx = 0, float dy = 0, float p = 1)
{
	SDL_Event e = {};
	e.type = type;
	e.tfinger.fingerId = id;
	e.tfinger.x = x;
	e.tfinger.y = y;
	e.tfinger.dx = dx;
	e.tfinger.dy = dy;
	e.tfinger.pressure = p;
	return e;
}

SDL_Event typed(Uint32 type)
{
	SDL_Event e = {};
	e.type = type;
	return e;
}

// The keycode and the scancode are set separately so a case can pair a letter with another key's
// place. The scancode is an int so that values without an enumerator, such as 131, can be passed.
SDL_Event key(Uint32 type, SDL_Keycode sym, int scancode, bool isrepeat = false)
{
	SDL_Event e = {};
	e.type = type;
	e.key.keysym.sym = sym;
	e.key.keysym.scancode = (SDL_Scancode) scancode;
	e.key.repeat = isrepeat ? 1 : 0;
	return e;
}

struct Case
{
	const char *what;
	SDL_Event event;
	const char *expected;
};

struct TranslationTest : public ::testing::Test
{
	void SetUp() override { events = new event::sdl::Event(); }
	void TearDown() override { events->release(); }

	// Runs the cases in order on one module and carries on after a mismatch, printing the row's
	// label. The event is copied shallowly into each row, so a row holding an SDL-allocated string
	// must be converted just once.
	void expectAll(const std::vector<Case> &cases)
	{
		for (const Case &c : cases)
			EXPECT_EQ(render(events->convert(c.event)), c.expected) << c.what;
	}

	event::sdl::Event *events = nullptr;
};

} // anonymous

// No window is registered here, so positions stay as SDL gave them, and joystick and gamepad
// events give no message.
TEST_F(TranslationTest, EventsWithoutOtherModules)
{
	SDL_Event text = typed(SDL_TEXTINPUT);
	strcpy(text.text.text, "h\xc3\xa9");
	SDL_Event edit = typed(SDL_TEXTEDITING);
	strcpy(edit.edit.text, "ab");
	edit.edit.start = 1;
	edit.edit.length = 2;
	SDL_Event motion = typed(SDL_MOUSEMOTION);
	motion.motion.x = 10;
	motion.motion.y = 20;
	motion.motion.xrel = 3;
	motion.motion.yrel = -4;
	SDL_Event wheel = typed(SDL_MOUSEWHEEL);
	wheel.wheel.x = 1;
	wheel.wheel.y = -2;
	SDL_Event joy = typed(SDL_JOYAXISMOTION);
	SDL_Event pad = typed(SDL_CONTROLLERBUTTONDOWN);

	// SDL numbers the middle button 2 and the right one 3; the messages swap them, so right
	// arrives as 2 and middle as 3, while X1 keeps its 4.
	expectAll({
		{"quit", typed(SDL_QUIT), "quit()"},
		{"terminating quits too", typed(SDL_APP_TERMINATING), "quit()"},
		{"low memory", typed(SDL_APP_LOWMEMORY), "lowmemory()"},
		{"background is no message", typed(SDL_APP_DIDENTERBACKGROUND), "none"},
		{"foreground is no message", typed(SDL_APP_WILLENTERFOREGROUND), "none"},
		{"text", text, "textinput(\"h\xc3\xa9\")"},
		{"composition", edit, "textedited(\"ab\", 1, 2)"},
		{"motion stays in window units", motion, "mousemoved(10, 20, 3, -4, false)"},
		{"left", mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6), "mousepressed(5, 6, 1, false)"},
		{"right is 2", mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 5, 6), "mousereleased(5, 6, 2, false)"},
		{"middle is 3", mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 5, 6), "mousepressed(5, 6, 3, false)"},
		{"x1 unchanged", mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 5, 6), "mousepressed(5, 6, 4, false)"},
		{"from a touch", mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6, SDL_TOUCH_MOUSEID), "mousepressed(5, 6, 1, true)"},
		{"wheel", wheel, "wheelmoved(1, -2)"},
		{"touch stays normalised", finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f, 0, 0, 0.5f), "touchpressed(id:7, 0.5, 0.25, 0, 0, 0.5)"},
		{"no joystick module", joy, "none"},
		{"no gamepad either", pad, "none"},
		{"shown", windowEvent(SDL_WINDOWEVENT_SHOWN), "visible(true)"},
		{"hidden", windowEvent(SDL_WINDOWEVENT_HIDDEN), "visible(false)"},
		{"focus gained", windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), "focus(true)"},
		{"focus lost", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), "focus(false)"},
		{"mouse enters", windowEvent(SDL_WINDOWEVENT_ENTER), "mousefocus(true)"},
		{"mouse leaves", windowEvent(SDL_WINDOWEVENT_LEAVE), "mousefocus(false)"},
		{"resized, no such window", windowEvent(SDL_WINDOWEVENT_RESIZED, 300, 200), "resize(300, 200, 300, 200)"},
		{"size changed is no message", windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 200), "none"},
		{"moved", windowEvent(SDL_WINDOWEVENT_MOVED, 1, 2), "none"},
		{"minimized", windowEvent(SDL_WINDOWEVENT_MINIMIZED), "none"},
		{"unknown type", typed(SDL_USEREVENT), "none"},
	});
}

TEST_F(TranslationTest, ADenseDrawableScalesPointerAndTouchPositions)
{
	// 100x50 units over 200x100 pixels gives a factor of 2 on both axes. The constructor registers
	// the window, so it must exist before the conversions below.
	StrongRef<FakeWindow> window = adopt(new FakeWindow(100, 50, 200, 100));

	SDL_Event motion = typed(SDL_MOUSEMOTION);
	motion.motion.x = 10;
	motion.motion.y = 20;
	motion.motion.xrel = 3;
	motion.motion.yrel = -4;

	// Pointer values are multiplied by the factor, relative motion included: 3, -4 becomes 6, -8.
	// Touch fractions are multiplied by the pixel size instead: 0.5 of 200 is 100, and a dy of
	// -0.5 of 100 is -50. Pressure is left alone.
	expectAll({
		{"motion doubled", motion, "mousemoved(20, 40, 6, -8, false)"},
		{"button doubled", mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 25), "mousepressed(100, 50, 1, false)"},
		{"touch at the centre", finger(SDL_FINGERMOTION, 3, 0.5f, 0.5f, 0.25f, -0.5f, 1), "touchmoved(id:3, 100, 50, 50, -50, 1)"},
	});

	// This event gives no message; its effect is the call to the window's onSizeChanged, which the
	// fake records.
	render(events->convert(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 120, 60)));
	ASSERT_EQ(window->sizeChanges.size(), 1u);
	EXPECT_EQ(window->sizeChanges[0], std::make_pair(120, 60));
}

TEST_F(TranslationTest, TheTouchListChangesBeforeTheGameSeesTheEvent)
{
	StrongRef<touch::sdl::Touch> touches = adopt(new touch::sdl::Touch());
	// Conversion updates the touch list of the registered module, so without this line the list
	// would stay empty.
	Module::registerInstance(touches.get());

	auto ids = [&]() {
		std::vector<int64_t> out;
		for (const auto &t : touches->getTouches())
			out.push_back(t.id);
		return out;
	};

	render(events->convert(finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f)));
	render(events->convert(finger(SDL_FINGERDOWN, 2, 0.2f, 0.2f)));
	EXPECT_EQ(ids(), (std::vector<int64_t>{1, 2}));

	// A second press for a listed id moves it to the end with the newest values.
	render(events->convert(finger(SDL_FINGERDOWN, 1, 0.9f, 0.9f)));
	EXPECT_EQ(ids(), (std::vector<int64_t>{2, 1}));
	EXPECT_FLOAT_EQ(touches->getTouch(1).x, 0.9f);

	// Motion updates the entry in place: the order checked further down is still 2, 1.
	render(events->convert(finger(SDL_FINGERMOTION, 2, 0.3f, 0.4f, 0.1f, 0.2f, 0.5f)));
	EXPECT_FLOAT_EQ(touches->getTouch(2).y, 0.4f);
	EXPECT_FLOAT_EQ(touches->getTouch(2).pressure, 0.5f);

	// Motion and release of a finger that was never down change nothing.
	render(events->convert(finger(SDL_FINGERMOTION, 9, 0.3f, 0.4f)));
	render(events->convert(finger(SDL_FINGERUP, 9, 0.3f, 0.4f)));
	EXPECT_EQ(ids(), (std::vector<int64_t>{2, 1}));

	render(events->convert(finger(SDL_FINGERUP, 2, 0.3f, 0.4f)));
	EXPECT_EQ(ids(), (std::vector<int64_t>{1}));
	// FAIL returns from the test instead of throwing, so the catch below sees just the exception
	// from getTouch, whose text is part of what is checked.
	try
	{
		touches->getTouch(2);
		FAIL() << "a released touch is gone";
	}
	catch (const std::exception &e)
	{
		EXPECT_STREQ(e.what(), "Invalid active touch ID: 2");
	}
}

TEST_F(TranslationTest, DroppedPathsAreFreedWhateverBecomesOfThem)
{
	// Without the filesystem module a dropped file is no message; dragged text
	// never is. The leak check fails this test if either path is kept.
	SDL_Event file = typed(SDL_DROPFILE);
	// The string must come from SDL's allocator, because converting the event takes it over and
	// frees it.
	file.drop.file = SDL_strdup("/tmp/some file.txt");
	SDL_Event text = typed(SDL_DROPTEXT);
	text.drop.file = SDL_strdup("dragged words");
	SDL_Event begin = typed(SDL_DROPBEGIN);

	expectAll({
		{"file", file, "none"},
		{"text", text, "none"},
		{"begin carries nothing", begin, "none"},
	});

	// Dropped events cleared unconverted are freed too.
	SDL_Event pending = typed(SDL_DROPTEXT);
	pending.drop.file = SDL_strdup("more words");
	// SDL copies the event into its queue, pointer included, so from here the string belongs to
	// the queued event and clear has to free it.
	ASSERT_EQ(SDL_PushEvent(&pending), 1);
	events->clear();
}

TEST_F(TranslationTest, BackgroundingStopsDrawingBeforeThePump)
{
	StrongRef<FakeGraphics> gfx = adopt(new FakeGraphics());
	// Set directly rather than through setActive, so that calls holds just what the lifecycle
	// functions cause.
	gfx->active = true;

	lifecycle::enterBackground();
	EXPECT_FALSE(gfx->isActive()) << "set as SDL queues the event, before any pump";
	// A second background notice while already in the background must not reach the graphics
	// module again: calls ends with one false and one true.
	lifecycle::enterBackground();
	lifecycle::enterForeground();
	EXPECT_TRUE(gfx->isActive());
	EXPECT_EQ(gfx->calls, (std::vector<std::string>{"setActive(false)", "setActive(true)"}));

	// The application events themselves become no message.
	events->pump();
	event::Message *m = nullptr;
	while (events->poll(m))
	{
		ADD_FAILURE() << "unexpected " << m->getName();
		m->release();
	}
}

// The first name comes from the keycode and the second from the scancode, so either can be unknown
// while the other is named.
TEST_F(TranslationTest, KeysAreNamedAndRepeatsFollowTheKeyboardModule)
{
	std::vector<Case> names = {
		{"a letter", key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), "keypressed(\"a\", \"a\", false)"},
		{"a layout moves the letter", key(SDL_KEYUP, SDLK_q, SDL_SCANCODE_A), "keyreleased(\"q\", \"a\")"},
		{"misspelt on purpose", key(SDL_KEYDOWN, SDLK_THOUSANDSSEPARATOR, SDL_SCANCODE_THOUSANDSSEPARATOR),
			"keypressed(\"thsousandsseparator\", \"thsousandsseparator\", false)"},
		{"application keys", key(SDL_KEYDOWN, SDLK_AC_BACK, SDL_SCANCODE_AC_BACK), "keypressed(\"appback\", \"acback\", false)"},
		{"kp= and kp=400 share no key", key(SDL_KEYDOWN, SDLK_KP_EQUALSAS400, SDL_SCANCODE_KP_EQUALSAS400),
			"keypressed(\"unknown\", \"kp=400\", false)"},
		{"a keycode we do not name", key(SDL_KEYDOWN, 0x10000123, SDL_SCANCODE_B), "keypressed(\"unknown\", \"b\", false)"},
		{"neither named", key(SDL_KEYUP, -5, 131), "keyreleased(\"unknown\", \"unknown\")"},
		{"without a keyboard module repeats arrive", key(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE, true),
			"keypressed(\"space\", \"space\", true)"},
	};
	// Runs before a keyboard module exists; once one is registered with repeat off, the repeated
	// space in the last row would be dropped.
	expectAll(names);

	StrongRef<keyboard::sdl::Keyboard> kb = adopt(new keyboard::sdl::Keyboard());
	Module::registerInstance(kb.get());
	expectAll({
		{"repeat off drops repeats", key(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE, true), "none"},
		{"but not the first press", key(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE), "keypressed(\"space\", \"space\", false)"},
	});
	kb->setKeyRepeat(true);
	expectAll({
		{"repeat on marks them", key(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE, true), "keypressed(\"space\", \"space\", true)"},
	});
}

// SDL's queue is read in batches: a pump of several keeps every event, in
// order, with the ones that give no message left out.
TEST_F(TranslationTest, APumpOfManyEventsKeepsTheirOrder)
{
	const int COUNT = 300;
	for (int i = 0; i < COUNT; i++)
	{
		// Each third event is a user event that gives no message, so 200 of the 300 must come out,
		// with no gap or swap where batches meet.
		SDL_Event e = typed(i % 3 == 2 ? SDL_USEREVENT : SDL_MOUSEWHEEL);
		e.wheel.x = i;
		e.wheel.y = -i;
		ASSERT_EQ(SDL_PushEvent(&e), 1);
	}
	events->pump();

	std::vector<std::string> got, expected;
	for (int i = 0; i < COUNT; i++)
	{
		if (i % 3 != 2)
			expected.push_back("wheelmoved(" + std::to_string(i) + ", " + std::to_string(-i) + ")");
	}
	event::Message *m = nullptr;
	while (events->poll(m))
		got.push_back(render(m));
	EXPECT_EQ(got, expected);
}
