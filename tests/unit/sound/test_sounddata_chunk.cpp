// SoundData.lua installs FFI replacements only when the compiler is on.
// Engine states always have it off; here one state has it on, to check that
// the replacements answer as the native methods do.
#include "testing.h"
#include "modules/sound/wrap_Sound.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

void openSound(lua_State *L)
{
	dido::luax_insistpinnedthread(L);
	lua_pushcfunction(L, luaopen_dido_sound);
	lua_call(L, 0, 1);
	lua_setglobal(L, "sound");
}

// Every accessor over 8- and 16-bit data, values past the range included,
// and the errors' texts without their positions.
const char *PROBE = R"(
	local out = {}
	local function add(v) out[#out + 1] = type(v) == "number" and string.format("%.6g", v) or tostring(v) end
	for _, bits in ipairs({8, 16}) do
		local sd = sound.newSoundData(3, 22050, bits, 2)
		add(sd:getBitDepth()) add(sd:getSampleCount()) add(sd:getSampleRate()) add(sd:getChannels()) add(sd:getDuration())
		for i, v in ipairs({1, -1, 0.5, 0.25, 3, -3, 0 / 0}) do
			sd:setSample((i - 1) % 6, v)
			add(sd:getSample((i - 1) % 6))
		end
		add(sd:getString():byte(1, -1))
		for _, i in ipairs({-1, 6, 2.7}) do
			local ok, e = pcall(sd.getSample, sd, i)
			add(ok and e or tostring(e):match("Attempt.*"))
			ok, e = pcall(sd.setSample, sd, i, 0)
			add(ok or tostring(e):match("Attempt.*"))
		end
	end
	return table.concat(out, " ")
)";

} // anonymous

TEST(SoundDataChunk, CompilerOnInstallsEquivalentReplacements)
{
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	openSound(L);
	lua_State *C = dido::luax_newstate();
	openSound(C);

	ASSERT_EQ(luaL_dostring(L, "local sd = sound.newSoundData(1) assert(jit.status() == true and debug.getinfo(sd.getSample).what == 'Lua')"), 0)
		<< lua_tostring(L, -1);
	ASSERT_EQ(luaL_dostring(C, "local sd = sound.newSoundData(1) assert(debug.getinfo(sd.getSample).what == 'C')"), 0)
		<< lua_tostring(C, -1);

	ASSERT_EQ(luaL_dostring(L, PROBE), 0) << lua_tostring(L, -1);
	ASSERT_EQ(luaL_dostring(C, PROBE), 0) << lua_tostring(C, -1);
	EXPECT_STREQ(lua_tostring(L, -1), lua_tostring(C, -1));

	lua_close(C);
	lua_close(L);
}
