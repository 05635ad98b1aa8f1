/*
 * Gives Lua scripts the methods of a Source object. A method takes the Source from stack index 1
 * through luax_checksource, so its own arguments start at index 2; it then checks ranges, calls
 * the Source and pushes the results. Spatial properties can throw on a multi-channel Source, so
 * those calls run inside luax_catchexcept, with arguments read before it and results pushed after
 * it. luaopen_source registers the method table and is itself run when the audio module opens.
 */
#include "wrap_Source.h"

#include <cmath>
#include <cstdio>

namespace dido
{
namespace audio
{

Source *luax_checksource(lua_State *L, int idx)
{
	return luax_checktype<Source>(L, idx, TYPE_SOURCE);
}

namespace
{

// These messages print their numbers as C's %f does (Lua's own formatting
// would print them shortest-first).
int errorf(lua_State *L, const char *format, double a, double b = 0.0)
{
	// The finished text goes to luaL_error as a "%s" argument, so it is not parsed as a format
	// again. A format with one placeholder simply ignores b: a rolloff of -1 gives "Invalid
	// rolloff: -1.000000. Must be > 0."
	char message[256];
	snprintf(message, sizeof(message), format, a, b);
	return luaL_error(L, "%s", message);
}

int w_Source_clone(lua_State *L)
{
	Source *t = luax_checksource(L, 1);
	Source *clone = nullptr;
	// The copy is made inside the guard because it can throw; the push waits until it has
	// succeeded.
	luax_catchexcept(L, [&]() { clone = t->clone(); });
	luax_pushnew(L, TYPE_SOURCE, clone);
	return 1;
}

int w_Source_play(lua_State *L)
{
	lua_pushboolean(L, luax_checksource(L, 1)->play());
	return 1;
}

int w_Source_stop(lua_State *L)
{
	luax_checksource(L, 1)->stop();
	return 0;
}

int w_Source_pause(lua_State *L)
{
	luax_checksource(L, 1)->pause();
	return 0;
}

int w_Source_resume(lua_State *L)
{
	luax_checksource(L, 1)->resume();
	return 0;
}

int w_Source_rewind(lua_State *L)
{
	luax_checksource(L, 1)->rewind();
	return 0;
}

int w_Source_setPitch(lua_State *L)
{
	Source *t = luax_checksource(L, 1);
	float p = (float) luaL_checknumber(L, 2);
	// Written as a negated comparison so that NaN fails along with zero and negatives. The test
	// follows the narrowing to float, so a tiny number such as 1e-50, which becomes 0, is refused
	// too.
	if (!(p > 0.0f) || std::isinf(p))
		return luaL_error(L, "Pitch has to be finite and not NaN.");
	t->setPitch(p);
	return 0;
}

int w_Source_getPitch(lua_State *L)
{
	lua_pushnumber(L, luax_checksource(L, 1)->getPitch());
	return 1;
}

int w_Source_setVolume(lua_State *L)
{
	Source *t = luax_checksource(L, 1);
	t->setVolume((float) luaL_checknumber(L, 2));
	return 0;
}

int w_Source_getVolume(lua_State *L)
{
	lua_pushnumber(L, luax_checksource(L, 1)->getVolume());
	return 1;
}

// A unit argument that is not a string counts as seconds.
Source::Unit checkUnit(lua_State *L, int idx)
{
	Source::Unit unit = Source::UNIT_SECONDS;
	// lua_type is used rather than lua_isstring, which would take a number for a unit name.
	if (lua_type(L, idx) == LUA_TSTRING)
	{
		const char *name = lua_tostring(L, idx);
		// luaL_error does not return, so an unknown name never reaches the return below.
		if (!Source::getConstant(name, unit))
			luaL_error(L, "Invalid Source time unit: %s", name);
	}
	return unit;
}

int w_Source_seek(lua_State *L)
{
	Source *t = luax_checksource(L, 1);
	float offset = (float) luaL_checknumber(L, 2);
	// Checked before the unit is read, so with both arguments bad the script hears about the
	// position.
	if (offset < 0.0f)
		return luaL_argerror(L, 2, "can't seek to a negative position");
	Source::Unit unit = checkUnit(L, 3);
	t->seek(offset, unit);
	return 0;
}

int w_Source_tell(lua_State *L)
{
	Source *t = luax_checksource(L, 1);
	Source::Unit unit = checkUnit(L, 2);
	lua_pushnumber(L, t->tell(unit));
	return 1;
}

int w_Source_getDuration(lua_State *L)
{
	Source *t = luax_checksource(L, 1);
	Source::Unit unit = checkUnit(L, 2);
	lua_pushnumber(L, t->getDuration(unit));
	return 1;
}

// Member pointers that let one pair of helpers serve position, velocity and direction. The getters
// are const methods, so they need a pointer type of their own.
typedef void (Source::*SetVector)(float *);
typedef void (Source::*GetVector)(float *) const;

// Reads x, y and an optional z, one index further along than the listener's version because the
// Source comes first. Called with 3 and 4, it passes {3, 4, 0}.
int setVector(lua_State *L, SetVector set)
{
	Source *t = luax_checksource(L, 1);
	float v[3];
	v[0] = (float) luaL_checknumber(L, 2);
	v[1] = (float) luaL_checknumber(L, 3);
	v[2] = (float) luaL_optnumber(L, 4, 0);
	luax_catchexcept(L, [&]() { (t->*set)(v); });
	return 0;
}

// Calls the getter on a zeroed array, then pushes x, y and z as three separate results.
int getVector(lua_State *L, GetVector get)
{
	Source *t = luax_checksource(L, 1);
	float v[3] = {0.0f, 0.0f, 0.0f};
	luax_catchexcept(L, [&]() { (t->*get)(v); });
	for (float f : v)
		lua_pushnumber(L, f);
	return 3;
}

int w_Source_setPosition(lua_State *L)
{
	return setVector(L, &Source::setPosition);
}

int w_Source_getPosition(lua_State *L)
{
	return getVector(L, &Source::getPosition);
}

int w_Source_setVelocity(lua_State *L)
{
	return setVector(L, &Source::setVelocity);
}

int w_Source_getVelocity(lua_State *L)
{
	return getVector(L, &Source::getVelocity);
}

int w_Source_setDirection(lua_State *L)
{
	return setVector(L, &Source::setDirection);
}

int w_Source_getDirection(lua_State *L)
{
	return getVector(L, &Source::getDirection);
}

int w_Source_setCone(lua_State *L)
{
	Source *t = luax_checksource(L, 1);
	float inner = (float) luaL_checknumber(L, 2);
	float outer = (float) luaL_checknumber(L, 3);
	// Left out, the volume outside the outer cone is 0, which is silence there.
	float outerVolume = (float) luaL_optnumber(L, 4, 0.0);
	luax_catchexcept(L, [&]() { t->setCone(inner, outer, outerVolume); });
	return 0;
}

int w_Source_getCone(lua_State *L)
{
	Source *t = luax_checksource(L, 1);
	float inner = 0.0f, outer = 0.0f, outerVolume = 0.0f;
	luax_catchexcept(L, [&]() { t->getCone(inner, outer, outerVolume); });
	lua_pushnumber(L, inner);
	lua_pushnumber(L, outer);
	lua_pushnumber(L, outerVolume);
	return 3;
}

int w_Source_setRelative(lua_State *L)
{
	Source *t = luax_checksource(L, 1);
	// Lua truth applies: a missing argument or nil means false, while the number 0 means true.
	bool enable = lua_toboolean(L, 2) != 0;
	luax_catchexcept(L, [&]() { t->setRelative(enable); });
	return 0;
}

int w_Source_isRelative(lua_State *L)
{
	Source *t = luax_checksource(L, 1);
	bool relative = false;
	luax_catchexcept(L, [&]() { relative = t->isRelative(); });
	lua_pushboolean(L, relative);
	return 1;
}

int w_Source_setLooping(lua_State *L)
{
	// A call without an argument turns looping off, since lua_toboolean reads a missing value as
	// false.
	luax_checksource(L, 1)->setLooping(lua_toboolean(L, 2) != 0);
	return 0;
}

int w_Source_isLooping(lua_State *L)
{
	lua_pushboolean(L, luax_checksource(L, 1)->isLooping());
	return 1;
}

int w_Source_isStopped(lua_State *L)
{
	lua_pushboolean(L, luax_checksource(L, 1)->isStopped());
	return 1;
}

int w_Source_isPaused(lua_State *L)
{
	lua_pushboolean(L, luax_checksource(L, 1)->isPaused());
	return 1;
}

int w_Source_isPlaying(lua_State *L)
{
	Source *t = luax_checksource(L, 1);
	// Playing is not asked of the Source directly but derived: neither stopped nor paused.
	lua_pushboolean(L, !t->isStopped() && !t->isPaused());
	return 1;
}

int w_Source_setVolumeLimits(lua_State *L)
{
	Source *t = luax_checksource(L, 1);
	float vmin = (float) luaL_checknumber(L, 2);
	float vmax = (float) luaL_checknumber(L, 3);
	// Both limits are checked before either is set, so a bad pair leaves the Source unchanged. The
	// negated ranges also catch NaN, which fails both comparisons; 0 and 1 themselves are
	// accepted.
	if (!(vmin >= 0.0f && vmin <= 1.0f) || !(vmax >= 0.0f && vmax <= 1.0f))
		return errorf(L, "Invalid volume limits: [%f:%f]. Must be in [0:1]", vmin, vmax);
	t->setMinVolume(vmin);
	t->setMaxVolume(vmax);
	return 0;
}

int w_Source_getVolumeLimits(lua_State *L)
{
	Source *t = luax_checksource(L, 1);
	lua_pushnumber(L, t->getMinVolume());
	lua_pushnumber(L, t->getMaxVolume());
	return 2;
}

int w_Source_setAttenuationDistances(lua_State *L)
{
	Source *t = luax_checksource(L, 1);
	float dref = (float) luaL_checknumber(L, 2);
	float dmax = (float) luaL_checknumber(L, 3);
	if (dref < 0.0f || dmax < 0.0f)
		return errorf(L, "Invalid distances: %f, %f. Must be > 0", dref, dmax);
	// One guard covers both setters: if the first throws, the second is skipped and the maximum
	// distance stays as it was.
	luax_catchexcept(L, [&]() {
		t->setReferenceDistance(dref);
		t->setMaxDistance(dmax);
	});
	return 0;
}

int w_Source_getAttenuationDistances(lua_State *L)
{
	Source *t = luax_checksource(L, 1);
	float dref = 0.0f, dmax = 0.0f;
	// The locals are filled inside the guard and pushed after it, so a throw leaves no half-set of
	// results on the stack.
	luax_catchexcept(L, [&]() {
		dref = t->getReferenceDistance();
		dmax = t->getMaxDistance();
	});
	lua_pushnumber(L, dref);
	lua_pushnumber(L, dmax);
	return 2;
}

int w_Source_setRolloff(lua_State *L)
{
	Source *t = luax_checksource(L, 1);
	float rolloff = (float) luaL_checknumber(L, 2);
	if (rolloff < 0.0f)
		return errorf(L, "Invalid rolloff: %f. Must be > 0.", rolloff);
	luax_catchexcept(L, [&]() { t->setRolloffFactor(rolloff); });
	return 0;
}

int w_Source_getRolloff(lua_State *L)
{
	Source *t = luax_checksource(L, 1);
	float rolloff = 0.0f;
	// Reading can throw just as setting can, so the getter is guarded as well.
	luax_catchexcept(L, [&]() { rolloff = t->getRolloffFactor(); });
	lua_pushnumber(L, rolloff);
	return 1;
}

int w_Source_getChannels(lua_State *L)
{
	lua_pushinteger(L, luax_checksource(L, 1)->getChannels());
	return 1;
}

int w_Source_getType(lua_State *L)
{
	Source *t = luax_checksource(L, 1);
	const char *name = nullptr;
	// Turns the enum value back into the name a script uses; a value without a name raises an
	// error, where getDistanceModel returns nothing.
	if (!Source::getConstant(t->getType(), name))
		return luaL_error(L, "Unknown Source type.");
	lua_pushstring(L, name);
	return 1;
}

} // anonymous

// Method names as scripts see them. A new method needs an entry here to be reachable, placed
// before the null pair that ends the table.
const luaL_Reg w_Source_functions[] =
{
	{"clone", w_Source_clone},
	{"play", w_Source_play},
	{"stop", w_Source_stop},
	{"pause", w_Source_pause},
	{"resume", w_Source_resume},
	{"rewind", w_Source_rewind},
	{"setPitch", w_Source_setPitch},
	{"getPitch", w_Source_getPitch},
	{"setVolume", w_Source_setVolume},
	{"getVolume", w_Source_getVolume},
	{"seek", w_Source_seek},
	{"tell", w_Source_tell},
	{"getDuration", w_Source_getDuration},
	{"setPosition", w_Source_setPosition},
	{"getPosition", w_Source_getPosition},
	{"setVelocity", w_Source_setVelocity},
	{"getVelocity", w_Source_getVelocity},
	{"setDirection", w_Source_setDirection},
	{"getDirection", w_Source_getDirection},
	{"setCone", w_Source_setCone},
	{"getCone", w_Source_getCone},
	{"setRelative", w_Source_setRelative},
	{"isRelative", w_Source_isRelative},
	{"setLooping", w_Source_setLooping},
	{"isLooping", w_Source_isLooping},
	{"isStopped", w_Source_isStopped},
	{"isPaused", w_Source_isPaused},
	{"isPlaying", w_Source_isPlaying},
	{"setVolumeLimits", w_Source_setVolumeLimits},
	{"getVolumeLimits", w_Source_getVolumeLimits},
	{"setAttenuationDistances", w_Source_setAttenuationDistances},
	{"getAttenuationDistances", w_Source_getAttenuationDistances},
	{"setRolloff", w_Source_setRolloff},
	{"getRolloff", w_Source_getRolloff},
	{"getChannels", w_Source_getChannels},
	{"getType", w_Source_getType},
	{nullptr, nullptr}
};

// Listed in the audio module's types array, which is how the Source methods get registered when
// that module is opened.
int luaopen_source(lua_State *L)
{
	return luax_register_type(L, TYPE_SOURCE, "Source", w_Source_functions, nullptr);
}

} // audio
} // dido
