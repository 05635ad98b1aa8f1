#include "modules/system/sdl/System.h"
#include "avfoundation/audiosession.h"
#include "testing.h"
#include "modules/system/wrap_System.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace dido;
using dido::system::System;

namespace
{

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv
{
public:
	ScopedEnv(const char *name, const char *value) : name(name)
	{
		const char *old = getenv(name);
		hadOld = old != nullptr;
		if (hadOld)
			oldValue = old;
		if (value != nullptr)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}
	~ScopedEnv()
	{
		if (hadOld)
			setenv(name, oldValue.c_str(), 1);
		else
			unsetenv(name);
	}

private:
	const char *name;
	bool hadOld;
	std::string oldValue;
};

struct SystemTest : public ::testing::Test
{
	void SetUp() override { sys = new system::sdl::System(); }
	void TearDown() override { sys->release(); }
	System *sys = nullptr;
};

} // anonymous

// As a game asks about the device it runs on.
TEST(SystemLua, AGameAsksAboutTheDevice)
{
	LuaState L;
	lua_pushcfunction(L, luaopen_dido_system);
	ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
	lua_setglobal(L, "system");
	EXPECT_EQ(L.run(R"(
		assert(system.getOS() == "iOS")
		assert(system.getProcessorCount() >= 1)
		local state, percent, seconds = system.getPowerInfo()
		assert(({unknown = true, battery = true, nobattery = true, charging = true, charged = true})[state], state)
		assert(system.openURL("https://example.org") == true)
		assert(system.openURL("file:///etc/passwd") == false)
	)"), "");
}

TEST_F(SystemTest, DescribesTheDevice)
{
	EXPECT_STREQ(sys->getName(), "dido.system.sdl");
	EXPECT_EQ(sys->getModuleType(), Module::MODULE_SYSTEM);
	EXPECT_STREQ(sys->getOS(), "iOS");
	EXPECT_EQ(sys->getProcessorCount(), SDL_GetCPUCount());
	EXPECT_GE(sys->getProcessorCount(), 1);
}

TEST_F(SystemTest, PowerStatesMapFromThePlatform)
{
	struct Case
	{
		int platform;
		System::PowerState state;
		const char *name;
	};
	const Case cases[] = {
		{SDL_POWERSTATE_UNKNOWN, System::POWER_UNKNOWN, "unknown"},
		{SDL_POWERSTATE_ON_BATTERY, System::POWER_BATTERY, "battery"},
		{SDL_POWERSTATE_NO_BATTERY, System::POWER_NO_BATTERY, "nobattery"},
		{SDL_POWERSTATE_CHARGING, System::POWER_CHARGING, "charging"},
		{SDL_POWERSTATE_CHARGED, System::POWER_CHARGED, "charged"},
		{5, System::POWER_UNKNOWN, "unknown"},
		{-1, System::POWER_UNKNOWN, "unknown"},
		{1000, System::POWER_UNKNOWN, "unknown"},
	};
	for (const Case &c : cases)
	{
		System::PowerState state = system::sdl::System::toPowerState((SDL_PowerState) c.platform);
		EXPECT_EQ(state, c.state) << c.platform;
		const char *name = nullptr;
		ASSERT_TRUE(System::getConstant(state, name));
		EXPECT_STREQ(name, c.name);
	}

	// What the device reports, mapped the same way.
	int sdlSeconds = -1, sdlPercent = -1;
	SDL_PowerState expected = SDL_GetPowerInfo(&sdlSeconds, &sdlPercent);
	int seconds = -1, percent = -1;
	EXPECT_EQ(sys->getPowerInfo(seconds, percent), system::sdl::System::toPowerState(expected));
	EXPECT_EQ(percent, sdlPercent);
}

TEST(System, PowerStateNames)
{
	System::PowerState state;
	EXPECT_TRUE(System::getConstant("charging", state));
	EXPECT_EQ(state, System::POWER_CHARGING);
	EXPECT_FALSE(System::getConstant("Charging", state));
	EXPECT_FALSE(System::getConstant("", state));

	const char *name = nullptr;
	EXPECT_FALSE(System::getConstant(System::POWER_MAX_ENUM, name));
}

TEST_F(SystemTest, ClipboardWithoutVideoIsEmpty)
{
	// Without a window there is no clipboard: nothing breaks, nothing comes back.
	sys->setClipboardText("hello");
	EXPECT_EQ(sys->getClipboardText(), "");
}

TEST_F(SystemTest, OpenURLOnlyForAllowedSchemes)
{
	struct Case
	{
		const char *url;
		bool opened;
	};
	const Case defaults[] = {
		{"http://example.com/", true},
		{"https://example.com/a?b=c&d=e#f", true},
		{"HTTPS://EXAMPLE.COM", true},
		{"http:", true},
		{"foo:bar", false},
		{"file:///etc/passwd", false},
		{"javascript:alert(1)", false},
		{"mailto:someone@example.com", false},
		{"", false},
		{"http", false},
		{"://example.com", false},
		{"1http://example.com", false},
		{"ht tp://example.com", false},
		{"http://example.com/a b", false},
		{"http://example.com/\nforged line", false},
		{"http://example.com/;$(reboot)", true},
		{"example.com", false},
	};

	ScopedEnv env("DIDO_OPENURL_SCHEMES", nullptr);
	for (const Case &c : defaults)
	{
		::testing::internal::CaptureStderr();
		bool opened = sys->openURL(c.url);
		std::string log = ::testing::internal::GetCapturedStderr();
		EXPECT_EQ(opened, c.opened) << c.url;
		std::string shown = std::string(c.url).substr(0, std::string(c.url).find_first_of("?#"));
		EXPECT_EQ(log, c.opened ? "openURL " + shown + "\n" : "") << c.url;
	}

	// Tokens a link carries never reach the log.
	const std::pair<const char *, const char *> logged[] = {
		{"https://game.test/invite?token=SECRET#frag", "openURL https://game.test/invite\n"},
		{"https://user:SECRET@game.test/a", "openURL https://game.test/a\n"},
		{"https://game.test/a@b", "openURL https://game.test/a@b\n"},
	};
	for (const auto &l : logged)
	{
		::testing::internal::CaptureStderr();
		EXPECT_TRUE(sys->openURL(l.first));
		EXPECT_EQ(::testing::internal::GetCapturedStderr(), l.second) << l.first;
	}

	// An embedded NUL does not cut the check short.
	EXPECT_FALSE(sys->openURL(std::string("http://a\0b", 10)));
}

TEST_F(SystemTest, OpenURLSchemesComeFromTheSetting)
{
	{
		ScopedEnv env("DIDO_OPENURL_SCHEMES", " mailto , Tel,,");
		EXPECT_TRUE(sys->openURL("mailto:someone@example.com"));
		EXPECT_TRUE(sys->openURL("tel:+123"));
		EXPECT_FALSE(sys->openURL("http://example.com"));
	}
	{
		ScopedEnv env("DIDO_OPENURL_SCHEMES", "");
		EXPECT_FALSE(sys->openURL("http://example.com"));
	}
}

TEST_F(SystemTest, VibrateIgnoresTheDuration)
{
	for (double seconds : {0.5, 3.0, -1.0})
	{
		::testing::internal::CaptureStderr();
		sys->vibrate(seconds);
		EXPECT_EQ(::testing::internal::GetCapturedStderr(), "vibrate 4095\n");
	}
}

TEST(AudioSession, CategoryNames)
{
	struct Case
	{
		const char *name;
		const char *category;
		bool mix;
	};
	const Case cases[] = {
		{"AVAudioSessionCategorySoloAmbient", "AVAudioSessionCategorySoloAmbient", false},
		{"AVAudioSessionCategoryPlayback", "AVAudioSessionCategoryPlayback", false},
		{"AVAudioSessionCategoryAmbient", "AVAudioSessionCategoryAmbient", true},
		{"AVAudioSessionCategoryRecord", "AVAudioSessionCategoryAmbient", true},
		{"", "AVAudioSessionCategoryAmbient", true},
		{"avaudiosessioncategoryplayback", "AVAudioSessionCategoryAmbient", true},
	};
	for (const Case &c : cases)
	{
		::testing::internal::CaptureStderr();
		EXPECT_TRUE(ios::setAudioSessionCategory(c.name));
		std::string log = ::testing::internal::GetCapturedStderr();
		EXPECT_EQ(ios::getAudioSessionCategory(), c.category) << c.name;
		EXPECT_EQ(ios::getAudioSessionMixesWithOthers(), c.mix) << c.name;
		EXPECT_NE(log.find(c.category), std::string::npos) << log;
	}
}
