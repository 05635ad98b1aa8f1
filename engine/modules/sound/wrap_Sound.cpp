/*
 * Gives Lua the sound module's two constructors, for decoders and for sound data.
 * luaopen_dido_sound creates the module and registers it with its functions and types; afterwards
 * each constructor fetches the live module and calls it inside luax_catchexcept, so that a C++
 * exception does not unwind through Lua.
 */
#include "wrap_Sound.h"
#include "common/StrongRef.h"
#include "common/intsize.h"
#include "modules/filesystem/FileData.h"
#include "modules/filesystem/wrap_Filesystem.h"

#include <string>

namespace dido
{
namespace sound
{

namespace
{

Sound *instance(lua_State *L)
{
	return luax_liveinstance<Sound>(L, Module::MODULE_SOUND, "sound");
}

} // anonymous

int w_newDecoder(lua_State *L)
{
	Sound *module = instance(L);
	// Read before the file, so no argument error can leave its data unreleased.
	int bufferSize = luax_optintsize(L, 2, 16384, "Invalid decoder buffer size: %s (must be between 1 and 2147483647 bytes).");
	filesystem::FileData *data = filesystem::luax_getfiledata(L, 1);

	// The extension as the file has it, for the message.
	std::string ext = data->getExtension();
	Decoder *t = nullptr;
	luax_catchexcept(L, [&]() {
		// Takes over the reference from luax_getfiledata and drops it when the lambda ends, also
		// when newDecoder throws. This is why ext was copied beforehand.
		StrongRef<filesystem::FileData> held = adopt(data);
		t = module->newDecoder(data, bufferSize);
	});

	// No exception but no decoder either: nothing accepted the extension.
	if (t == nullptr)
	{
		lua_pushfstring(L, "Extension \"%s\" not supported.", ext.c_str());
		return lua_error(L);
	}

	luax_pushnew(L, TYPE_DECODER, t);
	return 1;
}

int w_newSoundData(lua_State *L)
{
	Sound *module = instance(L);
	SoundData *t = nullptr;

	// lua_isnumber also accepts numeric strings, so "4096" counts as a sample count, not a file
	// name.
	if (lua_isnumber(L, 1))
	{
		int samples = luax_checkintsize(L, 1, "Invalid sample count: %s");
		int sampleRate = luax_optintsize(L, 2, 44100, "Invalid sample rate: %s");
		int bitDepth = luax_optintsize(L, 3, 16, "Invalid bit depth: %s");
		int channels = luax_optintsize(L, 4, 2, "Invalid channel count: %s");
		luax_catchexcept(L, [&]() { t = module->newSoundData(samples, sampleRate, bitDepth, channels); });
	}
	else
	{
		if (!luax_istype(L, 1, TYPE_DECODER))
		{
			int idxs[] = {1, 2};
			// Turns a file argument into a Decoder at index 1 through sound.newDecoder. A second
			// argument, if given, goes along as the buffer size.
			luax_convobj(L, idxs, lua_gettop(L) >= 2 ? 2 : 1, "sound", "newDecoder");
		}
		Decoder *decoder = luax_checkdecoder(L, 1);
		luax_catchexcept(L, [&]() { t = module->newSoundData(decoder); });
	}

	luax_pushnew(L, TYPE_SOUND_DATA, t);
	return 1;
}

namespace
{

const luaL_Reg functions[] =
{
	{"newDecoder", w_newDecoder},
	{"newSoundData", w_newSoundData},
	{nullptr, nullptr}
};

const lua_CFunction types[] =
{
	luaopen_sounddata,
	luaopen_decoder,
	nullptr
};

} // anonymous

} // sound
} // dido

using namespace dido;

DIDO_EXPORT int luaopen_dido_sound(lua_State *L)
{
	Module *instance = luax_instantiate(L, Module::MODULE_SOUND, sound::Sound::create);

	WrappedModule w = {instance, "sound", TYPE_SOUND_MODULE, sound::functions, sound::types};

	return luax_register_module(L, w);
}
