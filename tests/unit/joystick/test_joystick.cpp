/*
 * Checks the joystick code's translations against SDL's own constants and, for live devices,
 * against SDL's virtual joysticks, which need no hardware. The name, value and mapping tests run
 * tables through static functions. The two device tests build an Event and a JoystickModule,
 * register the module, pass hand-made SDL events to convert and compare the resulting message as
 * text. SDL's device list and event queue are shared by the whole process, so those tests detach
 * their devices and flush the queue before they end.
 */
#include "modules/joystick/sdl/Joystick.h"
#include "modules/joystick/sdl/JoystickModule.h"
#include "modules/event/sdl/Event.h"
#include "common/StrongRef.h"
#include "message_text.h"
#include "testing.h"

#include <gtest/gtest.h>
#include <SDL.h>

#include <cmath>
#include <set>
#include <string>

using namespace dido;
using joystick::Joystick;
using SdlJoystick = joystick::sdl::Joystick;
using Mapping = joystick::sdl::JoystickModule;

// Each row goes from name to hat, to SDL's bits, back to the hat and back to the name, so a wrong
// entry in either direction shows up.
TEST(JoystickNames, HatsPairWithSDLsValues)
{
	const struct { const char *name; Uint8 sdl; } hats[] = {
		{"c", SDL_HAT_CENTERED}, {"u", SDL_HAT_UP}, {"r", SDL_HAT_RIGHT}, {"d", SDL_HAT_DOWN}, {"l", SDL_HAT_LEFT},
		{"ru", SDL_HAT_RIGHTUP}, {"rd", SDL_HAT_RIGHTDOWN}, {"lu", SDL_HAT_LEFTUP}, {"ld", SDL_HAT_LEFTDOWN},
	};
	std::set<int> values;
	for (const auto &h : hats)
	{
		Joystick::Hat hat;
		ASSERT_TRUE(Joystick::getConstant(h.name, hat)) << h.name;
		values.insert(hat);
		Uint8 sdl = 0xFF;
		EXPECT_TRUE(SdlJoystick::getConstant(hat, sdl) && sdl == h.sdl) << h.name;
		Joystick::Hat back;
		EXPECT_TRUE(SdlJoystick::getConstant(h.sdl, back) && back == hat) << h.name;
		const char *name = nullptr;
		EXPECT_TRUE(Joystick::getConstant(hat, name) && std::string(name) == h.name);
	}
	EXPECT_EQ(values.size(), 9u);

	// Opposite directions together, and values past the four bits, are no hat.
	Joystick::Hat hat;
	// SDL's bits are up 1, right 2, down 4 and left 8, so 5 is up with down, 10 is right with
	// left, 15 is all four and 16 is the first value past them.
	for (Uint8 v : {Uint8(5), Uint8(10), Uint8(15), Uint8(16), Uint8(0xFF)})
		EXPECT_FALSE(SdlJoystick::getConstant(v, hat)) << int(v);
	Uint8 sdl;
	EXPECT_FALSE(SdlJoystick::getConstant(Joystick::HAT_INVALID, sdl));
	const char *name;
	EXPECT_FALSE(Joystick::getConstant(Joystick::HAT_INVALID, name));
	EXPECT_FALSE(Joystick::getConstant("C", hat));
}

TEST(JoystickNames, GamepadControlsPairWithSDLsAxesAndButtons)
{
	const struct { const char *name; SDL_GameControllerAxis sdl; } axes[] = {
		{"leftx", SDL_CONTROLLER_AXIS_LEFTX}, {"lefty", SDL_CONTROLLER_AXIS_LEFTY},
		{"rightx", SDL_CONTROLLER_AXIS_RIGHTX}, {"righty", SDL_CONTROLLER_AXIS_RIGHTY},
		{"triggerleft", SDL_CONTROLLER_AXIS_TRIGGERLEFT}, {"triggerright", SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
	};
	// The SDL value differs in every row, so two names that gave the same axis would fail one of
	// these round trips.
	for (const auto &a : axes)
	{
		Joystick::GamepadAxis axis;
		ASSERT_TRUE(Joystick::getConstant(a.name, axis)) << a.name;
		SDL_GameControllerAxis sdl;
		EXPECT_TRUE(SdlJoystick::getConstant(axis, sdl) && sdl == a.sdl) << a.name;
		Joystick::GamepadAxis back;
		EXPECT_TRUE(SdlJoystick::getConstant(a.sdl, back) && back == axis) << a.name;
	}

	const struct { const char *name; SDL_GameControllerButton sdl; } buttons[] = {
		{"a", SDL_CONTROLLER_BUTTON_A}, {"b", SDL_CONTROLLER_BUTTON_B}, {"x", SDL_CONTROLLER_BUTTON_X},
		{"y", SDL_CONTROLLER_BUTTON_Y}, {"back", SDL_CONTROLLER_BUTTON_BACK}, {"guide", SDL_CONTROLLER_BUTTON_GUIDE},
		{"start", SDL_CONTROLLER_BUTTON_START}, {"leftstick", SDL_CONTROLLER_BUTTON_LEFTSTICK},
		{"rightstick", SDL_CONTROLLER_BUTTON_RIGHTSTICK}, {"leftshoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
		{"rightshoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}, {"dpup", SDL_CONTROLLER_BUTTON_DPAD_UP},
		{"dpdown", SDL_CONTROLLER_BUTTON_DPAD_DOWN}, {"dpleft", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
		{"dpright", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
	};
	std::set<int> values;
	for (const auto &b : buttons)
	{
		Joystick::GamepadButton button;
		ASSERT_TRUE(Joystick::getConstant(b.name, button)) << b.name;
		values.insert(button);
		SDL_GameControllerButton sdl;
		EXPECT_TRUE(SdlJoystick::getConstant(button, sdl) && sdl == b.sdl) << b.name;
		Joystick::GamepadButton back;
		EXPECT_TRUE(SdlJoystick::getConstant(b.sdl, back) && back == button) << b.name;
	}
	EXPECT_EQ(values.size(), 15u);

	// SDL's later controls have no name here.
	Joystick::GamepadButton button;
	// MISC1 is 15, just after DPAD_RIGHT at 14, and INVALID is -1, so both sides of the known
	// range are refused.
	EXPECT_FALSE(SdlJoystick::getConstant(SDL_CONTROLLER_BUTTON_MISC1, button));
	EXPECT_FALSE(SdlJoystick::getConstant(SDL_CONTROLLER_BUTTON_INVALID, button));
	Joystick::GamepadAxis axis;
	EXPECT_FALSE(SdlJoystick::getConstant(SDL_CONTROLLER_AXIS_MAX, axis));
	EXPECT_FALSE(SdlJoystick::getConstant(SDL_CONTROLLER_AXIS_INVALID, axis));
	SDL_GameControllerButton sdl;
	EXPECT_FALSE(SdlJoystick::getConstant(Joystick::GAMEPAD_BUTTON_INVALID, sdl));
	EXPECT_FALSE(Joystick::getConstant("lefttrigger", axis));
}

// Magnitudes below 0.01 become 0, those above 0.99 become 1 with the sign kept, and the rest pass
// unchanged. As 0.01 * 32768 is 327.68, a raw 327 falls to 0 and 328 survives.
TEST(JoystickValues, DeadZoneAndEnds)
{
	const struct { float in; float out; } cases[] = {
		{327 / 32768.0f, 0}, {-327 / 32768.0f, 0}, {328 / 32768.0f, 328 / 32768.0f}, {-328 / 32768.0f, -328 / 32768.0f},
		// The float nearest 0.01 lies below it in double.
		{0.01f, 0}, {32767 / 32768.0f, 1}, {-1, -1}, {0.99f, 0.99f}, {-0.99f, -0.99f},
		{std::nextafter(0.99f, 1.0f), 1}, {std::nextafter(-0.99f, -1.0f), -1}, {0.5f, 0.5f},
	};
	for (const auto &c : cases)
		EXPECT_EQ(Joystick::clampval(c.in), c.out) << c.in;
}

// Seconds become milliseconds in a Uint32 whose top value, 4294967295, is SDL_HAPTIC_INFINITY. So
// 4294967 s gives 4294967000 and fits, while 4294967.5 s would need 4294967500 and saturates.
// Negative, NaN and infinite lengths also give SDL_HAPTIC_INFINITY.
TEST(JoystickValues, VibrationLengthSaturates)
{
	const struct { float seconds; Uint32 ms; } cases[] = {
		{0, 0}, {2, 2000}, {0.25f, 250}, {-1, SDL_HAPTIC_INFINITY}, {NAN, SDL_HAPTIC_INFINITY},
		{4294967.0f, 4294967000u}, {4294967.5f, SDL_HAPTIC_INFINITY}, {5000000, SDL_HAPTIC_INFINITY},
		{INFINITY, SDL_HAPTIC_INFINITY}, {-INFINITY, SDL_HAPTIC_INFINITY},
	};
	for (const auto &c : cases)
		EXPECT_EQ(SdlJoystick::vibrationLength(c.seconds), c.ms) << c.seconds;
}

namespace
{

Joystick::JoystickInput input(Joystick::InputType type, int index, Joystick::Hat hat = Joystick::HAT_INVALID)
{
	Joystick::JoystickInput in;
	in.type = type;
	in.index = index;
	in.hat = hat;
	return in;
}

// Turns a parsed input into readable text such as "hat 0 d". A type of INPUT_TYPE_MAX_ENUM stands
// for text that could not be read as an input, shown as "none".
std::string show(const Joystick::JoystickInput &in)
{
	if (in.type == Joystick::INPUT_TYPE_MAX_ENUM)
		return "none";
	const char *type = "?", *hat = "";
	Joystick::getConstant(in.type, type);
	if (in.type == Joystick::INPUT_TYPE_HAT)
		Joystick::getConstant(in.hat, hat);
	return std::string(type) + " " + std::to_string(in.index) + (in.type == Joystick::INPUT_TYPE_HAT ? std::string(" ") + hat : "");
}

} // anonymous

TEST(GamepadMappingText, InputTexts)
{
	// The index is written in decimal and the hat direction as SDL's bits, so left with down is 8
	// + 4 and hat 12 gives "h12.12". A negative index or an invalid hat gives empty text.
	const struct { Joystick::JoystickInput in; const char *text; } written[] = {
		{input(Joystick::INPUT_TYPE_AXIS, 2), "a2"},
		{input(Joystick::INPUT_TYPE_BUTTON, 0), "b0"},
		{input(Joystick::INPUT_TYPE_BUTTON, 17), "b17"},
		{input(Joystick::INPUT_TYPE_HAT, 0, Joystick::HAT_DOWN), "h0.4"},
		{input(Joystick::INPUT_TYPE_HAT, 12, Joystick::HAT_LEFTDOWN), "h12.12"},
		{input(Joystick::INPUT_TYPE_BUTTON, -1), ""},
		{input(Joystick::INPUT_TYPE_HAT, 0, Joystick::HAT_INVALID), ""},
	};
	for (const auto &c : written)
		EXPECT_EQ(Mapping::stringFromJoystickInput(c.in), c.text) << show(c.in);

	// "h0.5" is well formed but refused, because 5 is up with down, which is no hat. Missing
	// digits, an unknown letter and a leading sign also read as no input.
	const struct { const char *text; const char *read; } reads[] = {
		{"a2", "axis 2"}, {"b10", "button 10"}, {"h0.4", "hat 0 d"}, {"h1.12", "hat 1 ld"},
		// Hats of two digits read whole, index and direction.
		{"h10.4", "hat 10 d"}, {"h12.9", "hat 12 lu"},
		{"h0.5", "none"}, {"h0", "none"}, {"h.4", "none"}, {"h1.", "none"}, {"x1", "none"}, {"a", "none"},
		{"+a1", "none"}, {"", "none"},
	};
	for (const auto &c : reads)
		EXPECT_EQ(show(Mapping::JoystickInputFromString(c.text)), c.read) << c.text;
}

// A mapping is an id, a name, then control:input entries, separated by commas. The edits must
// leave the first two fields alone even where the name looks like an entry.
TEST(GamepadMappingText, Editing)
{
	const std::string G = "03000000341200000100000000000000";

	// SDL's text ends in its platform with no comma after it.
	EXPECT_EQ(Mapping::normaliseMapping(G + ",Pad,a:b0,platform:Linux"), G + ",Pad,a:b0,");
	EXPECT_EQ(Mapping::normaliseMapping(G + ",Pad,a:b0,platform:Linux,x:b2"), G + ",Pad,a:b0,x:b2,");
	EXPECT_EQ(Mapping::normaliseMapping(G + ",Pad,,a:b0,,"), G + ",Pad,a:b0,");
	EXPECT_EQ(Mapping::normaliseMapping(G + ",Controller,"), G + ",Controller,");

	// An input must match the whole value of an entry: "b1" leaves "b10", and "a1" leaves "+a1".
	// Every entry with that input goes, so "b0" clears both a and b.
	const struct { std::string mapping; const char *input; std::string after; } removals[] = {
		// A name ending like an input is not an entry.
		{G + ",Pad b1,a:b1,", "b1", G + ",Pad b1,"},
		{G + ",Pad b1,x:b2,", "b1", G + ",Pad b1,x:b2,"},
		{G + ",N,a:b10,b:b1,", "b1", G + ",N,a:b10,"},
		{G + ",N,leftx:a0,lefty:a2,", "a2", G + ",N,leftx:a0,"},
		{G + ",N,dpup:h0.1,dpdown:h0.4,", "h0.1", G + ",N,dpdown:h0.4,"},
		{G + ",N,lefty:+a1,", "a1", G + ",N,lefty:+a1,"},
		{G + ",N,a:b0,b:b0,", "b0", G + ",N,"},
	};
	for (const auto &c : removals)
	{
		std::string m = c.mapping;
		Mapping::removeBindFromMapString(m, c.input);
		EXPECT_EQ(m, c.after) << c.mapping << " less " << c.input;
	}

	// A control already bound is overwritten where it stands, as leftx keeps its place ahead of a;
	// a new one is appended after the last comma.
	const struct { std::string mapping; const char *control; const char *input; std::string after; } binds[] = {
		{G + ",Controller,", "a", "b0", G + ",Controller,a:b0,"},
		{G + ",N,leftx:a0,a:b1,", "leftx", "a2", G + ",N,leftx:a2,a:b1,"},
		{G + ",N,a:b1,", "b", "b2", G + ",N,a:b1,b:b2,"},
		// A name that reads like an entry is still the name.
		{G + ",a:x,b:b1,", "a", "b0", G + ",a:x,b:b1,a:b0,"},
		// "leftx" is no prefix of "leftshoulder"'s entry, nor "a" of "back".
		{G + ",N,back:b4,", "b", "b1", G + ",N,back:b4,b:b1,"},
	};
	for (const auto &c : binds)
	{
		std::string m = c.mapping;
		Mapping::setBindInMapString(m, c.control, c.input);
		EXPECT_EQ(m, c.after) << c.mapping << " + " << c.control;
	}

	// The name field here is "a:b9", so "a" must give "b1" from the real entry. The platform tail
	// shows that the text need not be normalised first. "left" is only a prefix of "leftx" and
	// gives empty text.
	const std::string m = G + ",a:b9,leftx:a0,a:b1,dpup:h0.1,platform:Linux";
	EXPECT_EQ(Mapping::getBindFromMapString(m, "a"), "b1");
	EXPECT_EQ(Mapping::getBindFromMapString(m, "leftx"), "a0");
	EXPECT_EQ(Mapping::getBindFromMapString(m, "dpup"), "h0.1");
	EXPECT_EQ(Mapping::getBindFromMapString(m, "lefty"), "");
	EXPECT_EQ(Mapping::getBindFromMapString(m, "left"), "");
}

namespace
{

// Formats a message through a Lua state, showing a joystick object as a plain word so that the
// expected text does not depend on the object. Nine significant digits tell any two floats apart.
std::string render(event::Message *m)
{
	return messageText(m, "%.9g",
		[](lua_State *L, int i) { return std::string(luax_istype(L, i, TYPE_JOYSTICK) ? "joystick" : lua_typename(L, lua_type(L, i))); },
		[](lua_State *L) { luax_register_type(L, TYPE_JOYSTICK, "Joystick", nullptr); });
}

// SDL's joystick and controller events keep which at the same place in the union, so setting it
// through jdevice also serves the axis, hat, button and controller events. It is a device index
// for added events and an instance id for the others.
SDL_Event typed(Uint32 type, int which)
{
	SDL_Event e = {};
	e.type = type;
	e.jdevice.which = which;
	return e;
}

} // anonymous

// SDL events count axes, buttons and hats from 0 but messages count from 1, so axis 1 is reported
// as 2 and button 4 as 5.
TEST(JoystickTranslation, EventsOfKnownAndUnknownJoysticks)
{
	StrongRef<event::sdl::Event> events = adopt(new event::sdl::Event());
	StrongRef<joystick::sdl::JoystickModule> module = adopt(new joystick::sdl::JoystickModule());
	// convert takes no module, so registering the instance is the link this test makes between the
	// two, and it must come before the first conversion.
	Module::registerInstance(module.get());

	SDL_VirtualJoystickDesc desc;
	SDL_zero(desc);
	desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
	desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
	desc.naxes = 6;
	desc.nbuttons = 15;
	desc.nhats = 1;
	desc.vendor_id = 0x1234;
	desc.product_id = 0x0002;
	desc.name = "Unit Pad";
	int index = SDL_JoystickAttachVirtualEx(&desc);
	ASSERT_GE(index, 0) << SDL_GetError();
	Joystick *stick = module->addJoystick(index);
	ASSERT_NE(stick, nullptr);
	int id = stick->getInstanceID();

	SDL_Event axis = typed(SDL_JOYAXISMOTION, id);
	axis.jaxis.axis = 1;
	axis.jaxis.value = 327;
	SDL_Event axisEnd = axis;
	axisEnd.jaxis.value = 32767;
	SDL_Event hat = typed(SDL_JOYHATMOTION, id);
	hat.jhat.value = SDL_HAT_LEFTUP;
	SDL_Event badHat = hat;
	badHat.jhat.value = SDL_HAT_LEFT | SDL_HAT_RIGHT;
	SDL_Event button = typed(SDL_JOYBUTTONUP, id);
	button.jbutton.button = 4;
	SDL_Event padAxis = typed(SDL_CONTROLLERAXISMOTION, id);
	padAxis.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
	// -16384 / 32768 is exactly -0.5, clear of both the dead zone and the end zone, so it arrives
	// unchanged.
	padAxis.caxis.value = -16384;
	SDL_Event padButton = typed(SDL_CONTROLLERBUTTONDOWN, id);
	padButton.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
	SDL_Event padMisc = padButton;
	padMisc.cbutton.button = SDL_CONTROLLER_BUTTON_MISC1;
	SDL_Event padFar = padButton;
	padFar.cbutton.button = 200;
	SDL_Event padAxisFar = padAxis;
	padAxisFar.caxis.axis = 200;
	SDL_Event stranger = axis;
	stranger.jaxis.which = id + 100;

	// The rows run in order on one module, in which the joystick is already connected. That is why
	// the repeated added event reports the same joystick and the count is still 1 afterwards.
	const struct { const char *what; SDL_Event e; const char *expected; } cases[] = {
		{"axis in the dead zone", axis, "joystickaxis(joystick, 2, 0)"},
		{"axis at the end", axisEnd, "joystickaxis(joystick, 2, 1)"},
		{"hat", hat, "joystickhat(joystick, 1, \"lu\")"},
		{"impossible hat", badHat, "none"},
		{"button", button, "joystickreleased(joystick, 5)"},
		{"gamepad axis", padAxis, "gamepadaxis(joystick, \"triggerright\", -0.5)"},
		{"gamepad button", padButton, "gamepadpressed(joystick, \"dpleft\")"},
		{"a gamepad button without a name", padMisc, "none"},
		{"a gamepad button past SDL's", padFar, "none"},
		{"a gamepad axis past SDL's", padAxisFar, "none"},
		{"unknown instance", stranger, "none"},
		{"ball", typed(SDL_JOYBALLMOTION, id), "none"},
		{"battery", typed(SDL_JOYBATTERYUPDATED, id), "none"},
		{"controller added", typed(SDL_CONTROLLERDEVICEADDED, index), "none"},
		{"added again: the same joystick", typed(SDL_JOYDEVICEADDED, index), "joystickadded(joystick)"},
		{"no such device", typed(SDL_JOYDEVICEADDED, 99), "none"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(render(events->convert(c.e)), c.expected) << c.what;
	EXPECT_EQ(module->getJoystickCount(), 1);

	SDL_JoystickDetachVirtual(index);
	EXPECT_EQ(render(events->convert(typed(SDL_JOYDEVICEREMOVED, id))), "joystickremoved(joystick)");
	EXPECT_EQ(module->getJoystickCount(), 0);
	// The object must outlive its removal from the module's list, since stick is still read here.
	// A second removal finds no such id and gives no message.
	EXPECT_FALSE(stick->isConnected());
	EXPECT_EQ(render(events->convert(typed(SDL_JOYDEVICEREMOVED, id))), "none");

	// What SDL queued for the device stays out of later tests.
	SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST(JoystickModule, DevicesPresentAtStartAreAddedOnce)
{
	// Attaching a virtual device needs the joystick subsystem running, and the module is not built
	// yet. SDL counts these starts, so this one is paired with the quit at the end.
	ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();

	SDL_VirtualJoystickDesc desc;
	SDL_zero(desc);
	desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
	desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
	desc.naxes = 2;
	desc.nbuttons = 2;
	desc.vendor_id = 0x1234;
	desc.product_id = 0x0003;
	desc.name = "Early Stick";
	int index = SDL_JoystickAttachVirtualEx(&desc);
	ASSERT_GE(index, 0) << SDL_GetError();

	{
		// Both references live in an inner scope, so they are released before the subsystem is
		// shut down below.
		StrongRef<event::sdl::Event> events = adopt(new event::sdl::Event());
		StrongRef<joystick::sdl::JoystickModule> module = adopt(new joystick::sdl::JoystickModule());
		Module::registerInstance(module.get());

		ASSERT_EQ(module->getJoystickCount(), 1);
		Joystick *early = module->getJoystick(0);
		EXPECT_EQ(early->getID(), 0);
		EXPECT_EQ(std::string(early->getName()), "Early Stick");

		// SDL's own added event for it finds it connected: the same object, no new one.
		SDL_Event added = {};
		added.type = SDL_JOYDEVICEADDED;
		added.jdevice.which = index;
		EXPECT_EQ(render(events->convert(added)), "joystickadded(joystick)");
		EXPECT_EQ(module->getJoystickCount(), 1);
		EXPECT_EQ(module->getJoystick(0), early);

		// The next object is the second one made.
		desc.name = "Late Stick";
		int late = SDL_JoystickAttachVirtualEx(&desc);
		ASSERT_GE(late, 0);
		Joystick *second = module->addJoystick(late);
		ASSERT_NE(second, nullptr);
		EXPECT_EQ(second->getID(), 1);
		EXPECT_EQ(module->getIndex(second), 1);
		EXPECT_EQ(module->getJoystickFromID(second->getInstanceID()), second);
		EXPECT_EQ(module->getJoystick(2), nullptr);
		EXPECT_EQ(module->getJoystick(-1), nullptr);
		EXPECT_EQ(module->addJoystick(-1), nullptr);

		// Device indices are positions in SDL's list, so the later device goes first; detaching
		// the earlier one could shift the index held in late.
		SDL_JoystickDetachVirtual(late);
		SDL_JoystickDetachVirtual(index);
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	}

	SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}
