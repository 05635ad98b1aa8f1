/*
 * Lets Lua scripts drive the audio module: the functions here read arguments from the Lua stack,
 * call the live Audio instance and push back what it answers. luaopen_dido_audio creates the
 * module and registers the function table along with the Source type. newSource accepts several
 * kinds of sound and converts them step by step at stack index 1 until Audio can take them.
 * Volume, listener and distance settings live in Audio; this code keeps no state of its own
 * between calls.
 */
#include "wrap_Audio.h"
#include "modules/sound/Decoder.h"
#include "modules/sound/SoundData.h"

namespace dido
{
namespace audio
{

namespace
{

// The module is looked up anew on each call, so no pointer to it is kept here.
Audio *instance(lua_State *L)
{
	return luax_liveinstance<Audio>(L, Module::MODULE_AUDIO, "audio");
}

int w_getSourceCount(lua_State *L)
{
	lua_pushinteger(L, instance(L)->getSourceCount());
	return 1;
}

int w_newSource(lua_State *L)
{
	Audio *module = instance(L);

	// The conversion leaves its result at index 1, which the tests below look at again.
	// lua_isstring also accepts a number, so that is treated as a name too.
	if (lua_isstring(L, 1) || luax_istype(L, 1, TYPE_FILE) || luax_istype(L, 1, TYPE_FILE_DATA))
		luax_convobj(L, 1, "sound", "newDecoder");

	// Streaming is the default, and it also stands when the second argument is neither a string
	// nor a number.
	Source::Type type = Source::TYPE_STREAM;
	if (!lua_isnoneornil(L, 2) && lua_isstring(L, 2))
	{
		const char *name = lua_tostring(L, 2);
		if (!Source::getConstant(name, type))
			return luaL_error(L, "Invalid source type: %s", name);
	}

	// A static Source needs the whole sound decoded, so a Decoder is expanded into SoundData
	// first. A file name with "static" thus goes through both conversions: name to Decoder, then
	// Decoder to SoundData. SoundData passed in directly skips both, whatever type was asked for.
	if (type == Source::TYPE_STATIC && luax_istype(L, 1, TYPE_DECODER))
		luax_convobj(L, 1, "sound", "newSoundData");

	Source *t = nullptr;
	luax_catchexcept(L, [&]() {
		if (luax_istype(L, 1, TYPE_SOUND_DATA))
			t = module->newSource(luax_totype<sound::SoundData>(L, 1, TYPE_SOUND_DATA));
		else if (luax_istype(L, 1, TYPE_DECODER))
			t = module->newSource(luax_totype<sound::Decoder>(L, 1, TYPE_DECODER));
	});

	// Still null when index 1 held neither of the two accepted types, as with a table or no
	// argument.
	if (t == nullptr)
		return luax_typerror(L, 1, "Decoder or SoundData");

	luax_pushnew(L, TYPE_SOURCE, t);
	return 1;
}

int w_play(lua_State *L)
{
	Source *s = luax_checksource(L, 1);
	lua_pushboolean(L, instance(L)->play(s));
	return 1;
}

// With any argument the first must be a Source; with none, every Source.
int oneOrAll(lua_State *L, void (Audio::*one)(Source *), void (Audio::*all)())
{
	// The argument count decides, not the value: an explicit nil counts as an argument and goes to
	// luax_checksource instead of reaching all Sources.
	if (lua_gettop(L) == 0)
		(instance(L)->*all)();
	else
		(instance(L)->*one)(luax_checksource(L, 1));
	return 0;
}

int w_stop(lua_State *L)
{
	// The same name appears twice but picks two overloads: the parameter types of oneOrAll select
	// the one taking a Source and the one taking nothing.
	return oneOrAll(L, &Audio::stop, &Audio::stop);
}

int w_pause(lua_State *L)
{
	return oneOrAll(L, &Audio::pause, &Audio::pause);
}

int w_resume(lua_State *L)
{
	return oneOrAll(L, &Audio::resume, &Audio::resume);
}

int w_rewind(lua_State *L)
{
	return oneOrAll(L, &Audio::rewind, &Audio::rewind);
}

int w_setVolume(lua_State *L)
{
	instance(L)->setVolume((float) luaL_checknumber(L, 1));
	return 0;
}

int w_getVolume(lua_State *L)
{
	lua_pushnumber(L, instance(L)->getVolume());
	return 1;
}

// The listener's position and velocity: x, y and an optional z.
int setVector(lua_State *L, void (Audio::*set)(float *))
{
	float v[3];
	v[0] = (float) luaL_checknumber(L, 1);
	v[1] = (float) luaL_checknumber(L, 2);
	v[2] = (float) luaL_optnumber(L, 3, 0);
	(instance(L)->*set)(v);
	return 0;
}

int getVector(lua_State *L, void (Audio::*get)(float *) const)
{
	// Zeroed first, so three defined numbers are pushed even if the getter writes nothing.
	float v[3] = {0.0f, 0.0f, 0.0f};
	(instance(L)->*get)(v);
	for (float f : v)
		lua_pushnumber(L, f);
	return 3;
}

int w_setPosition(lua_State *L)
{
	return setVector(L, &Audio::setPosition);
}

int w_getPosition(lua_State *L)
{
	return getVector(L, &Audio::getPosition);
}

int w_setOrientation(lua_State *L)
{
	float v[6];
	// Unlike the z of a position, none of the six numbers is optional; a missing one raises a Lua
	// error before the listener is touched.
	for (int i = 0; i < 6; i++)
		v[i] = (float) luaL_checknumber(L, i + 1);
	instance(L)->setOrientation(v);
	return 0;
}

int w_getOrientation(lua_State *L)
{
	// Starts as OpenAL's default orientation: forward along negative z, then up along positive y.
	float v[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
	instance(L)->getOrientation(v);
	for (float f : v)
		lua_pushnumber(L, f);
	return 6;
}

int w_setVelocity(lua_State *L)
{
	return setVector(L, &Audio::setVelocity);
}

int w_getVelocity(lua_State *L)
{
	return getVector(L, &Audio::getVelocity);
}

int w_setDopplerScale(lua_State *L)
{
	instance(L)->setDopplerScale((float) luaL_checknumber(L, 1));
	return 0;
}

int w_getDopplerScale(lua_State *L)
{
	lua_pushnumber(L, instance(L)->getDopplerScale());
	return 1;
}

int w_setDistanceModel(lua_State *L)
{
	const char *name = luaL_checkstring(L, 1);
	Audio::DistanceModel model;
	if (!Audio::getConstant(name, model))
		return luaL_error(L, "Invalid distance model: %s", name);
	instance(L)->setDistanceModel(model);
	return 0;
}

int w_getDistanceModel(lua_State *L)
{
	const char *name = nullptr;
	// A model without a name gives the script no result at all, not an error.
	if (!Audio::getConstant(instance(L)->getDistanceModel(), name))
		return 0;
	lua_pushstring(L, name);
	return 1;
}

const luaL_Reg functions[] =
{
	{"getSourceCount", w_getSourceCount},
	{"newSource", w_newSource},
	{"play", w_play},
	{"stop", w_stop},
	{"pause", w_pause},
	{"resume", w_resume},
	{"rewind", w_rewind},
	{"setVolume", w_setVolume},
	{"getVolume", w_getVolume},
	{"setPosition", w_setPosition},
	{"getPosition", w_getPosition},
	{"setOrientation", w_setOrientation},
	{"getOrientation", w_getOrientation},
	{"setVelocity", w_setVelocity},
	{"getVelocity", w_getVelocity},
	{"setDopplerScale", w_setDopplerScale},
	{"getDopplerScale", w_getDopplerScale},
	{"setDistanceModel", w_setDistanceModel},
	{"getDistanceModel", w_getDistanceModel},
	{nullptr, nullptr}
};

// Openers for the object types that are registered with the module; the null entry ends the list.
const lua_CFunction types[] =
{
	luaopen_source,
	nullptr
};

} // anonymous

} // audio
} // dido

using namespace dido;

DIDO_EXPORT int luaopen_dido_audio(lua_State *L)
{
	Module *instance = luax_instantiate(L, Module::MODULE_AUDIO, audio::Audio::create);

	// The fields are filled by position: instance, module name, type, functions, object types.
	WrappedModule w = {instance, "audio", TYPE_AUDIO_MODULE, audio::functions, audio::types};

	return luax_register_module(L, w);
}
