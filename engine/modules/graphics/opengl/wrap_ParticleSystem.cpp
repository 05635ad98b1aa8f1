/*
 * Lets Lua scripts configure, run and query particle systems. The functions take the system as
 * argument 1, read numbers, names, textures or quads from the arguments after it, and pass them to
 * the C++ object, which holds all the state. Getters push their results as separate values, except
 * for the quads, which come in one table. Limits that are checked here, such as the number of
 * sizes and colours, raise a Lua error before the system is changed. Setters that may throw run
 * inside luax_catchexcept.
 */
#include "wrap_ParticleSystem.h"
#include "wrap_Mesh.h"
#include "modules/graphics/wrap_Texture.h"

#include <vector>

namespace dido
{
namespace graphics
{
namespace opengl
{

ParticleSystem *luax_checkparticlesystem(lua_State *L, int idx)
{
	return luax_checktype<ParticleSystem>(L, idx, TYPE_PARTICLE_SYSTEM);
}

namespace
{

int w_clone(lua_State *L)
{
	ParticleSystem *t = luax_checkparticlesystem(L, 1);
	// Declared outside the lambda, so that the push happens after the guarded call has finished.
	ParticleSystem *c = nullptr;
	luax_catchexcept(L, [&]() { c = t->clone(); });
	luax_pushnew(L, TYPE_PARTICLE_SYSTEM, c);
	return 1;
}

int w_setTexture(lua_State *L)
{
	ParticleSystem *t = luax_checkparticlesystem(L, 1);
	Texture *tex = luax_checktexture(L, 2);
	t->setTexture(tex);
	return 0;
}

// Uses the helper shared with meshes, so a script gets back a canvas or an image with the methods
// of that type.
int w_getTexture(lua_State *L)
{
	luax_pushtexture(L, luax_checkparticlesystem(L, 1)->getTexture());
	return 1;
}

int w_setBufferSize(lua_State *L)
{
	ParticleSystem *t = luax_checkparticlesystem(L, 1);
	lua_Number n = luaL_checknumber(L, 2);
	// Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
	// It has to precede the cast to uint32_t, which is undefined for values out of range; within
	// it, 1.5 becomes 1.
	if (!(n >= 1.0 && n <= (lua_Number) ParticleSystem::MAX_PARTICLES))
		return luaL_error(L, "Invalid buffer size");
	luax_catchexcept(L, [&]() { t->setBufferSize((uint32_t) n); });
	return 0;
}

int w_getBufferSize(lua_State *L)
{
	lua_pushinteger(L, luax_checkparticlesystem(L, 1)->getBufferSize());
	return 1;
}

int w_setInsertMode(lua_State *L)
{
	ParticleSystem *t = luax_checkparticlesystem(L, 1);
	const char *str = luaL_checkstring(L, 2);
	ParticleSystem::InsertMode mode;
	// mode has no value until the lookup succeeds, so a failed lookup must leave before the
	// setter.
	if (!ParticleSystem::getConstant(str, mode))
		return luaL_error(L, "Invalid insert mode: '%s'", str);
	t->setInsertMode(mode);
	return 0;
}

int w_getInsertMode(lua_State *L)
{
	const char *str = nullptr;
	if (!ParticleSystem::getConstant(luax_checkparticlesystem(L, 1)->getInsertMode(), str))
		return luaL_error(L, "Unknown insert mode");
	lua_pushstring(L, str);
	return 1;
}

int w_setEmissionRate(lua_State *L)
{
	ParticleSystem *t = luax_checkparticlesystem(L, 1);
	float rate = luax_checkfloat(L, 2);
	luax_catchexcept(L, [&]() { t->setEmissionRate(rate); });
	return 0;
}

int w_getEmissionRate(lua_State *L)
{
	lua_pushnumber(L, luax_checkparticlesystem(L, 1)->getEmissionRate());
	return 1;
}

int w_setEmitterLifetime(lua_State *L)
{
	ParticleSystem *t = luax_checkparticlesystem(L, 1);
	float life = luax_checkfloat(L, 2);
	luax_catchexcept(L, [&]() { t->setEmitterLifetime(life); });
	return 0;
}

int w_getEmitterLifetime(lua_State *L)
{
	lua_pushnumber(L, luax_checkparticlesystem(L, 1)->getEmitterLifetime());
	return 1;
}

// Every "min, max = min" setter and its getter.
#define RANGE(name) \
int w_set##name(lua_State *L) \
{ \
	ParticleSystem *t = luax_checkparticlesystem(L, 1); \
	float min = luax_checkfloat(L, 2); \
	float max = luax_optfloat(L, 3, min); \
	t->set##name(min, max); \
	return 0; \
} \
int w_get##name(lua_State *L) \
{ \
	float min, max; \
	luax_checkparticlesystem(L, 1)->get##name(min, max); \
	lua_pushnumber(L, min); \
	lua_pushnumber(L, max); \
	return 2; \
}

// Each line defines a setter and a getter, here w_setSpeed and w_getSpeed, which the function
// table below refers to. A missing maximum equals the minimum: setSpeed(100) passes 100 and 100, a
// fixed value instead of a range. These setters are called without luax_catchexcept, so one that
// can throw needs its own function.
RANGE(Speed)
RANGE(RadialAcceleration)
RANGE(TangentialAcceleration)
RANGE(LinearDamping)
RANGE(Rotation)
RANGE(Spin)

int w_getParticleLifetime(lua_State *L)
{
	float min, max;
	luax_checkparticlesystem(L, 1)->getParticleLifetime(min, max);
	lua_pushnumber(L, min);
	lua_pushnumber(L, max);
	return 2;
}

// Has the same arguments as the RANGE setters, with the maximum defaulting to the minimum, but the
// call is guarded against exceptions.
int w_setParticleLifetime(lua_State *L)
{
	ParticleSystem *t = luax_checkparticlesystem(L, 1);
	float min = luax_checkfloat(L, 2);
	float max = luax_optfloat(L, 3, min);
	luax_catchexcept(L, [&]() { t->setParticleLifetime(min, max); });
	return 0;
}

int w_setPosition(lua_State *L)
{
	luax_checkparticlesystem(L, 1)->setPosition(luax_checkfloat(L, 2), luax_checkfloat(L, 3));
	return 0;
}

int w_getPosition(lua_State *L)
{
	const Vector &v = luax_checkparticlesystem(L, 1)->getPosition();
	lua_pushnumber(L, v.x);
	lua_pushnumber(L, v.y);
	return 2;
}

int w_moveTo(lua_State *L)
{
	luax_checkparticlesystem(L, 1)->moveTo(luax_checkfloat(L, 2), luax_checkfloat(L, 3));
	return 0;
}

// Takes a distribution name and a spread for each axis. The spreads are required for every
// distribution except none, which may be given by name or as nil.
int w_setAreaSpread(lua_State *L)
{
	ParticleSystem *t = luax_checkparticlesystem(L, 1);
	ParticleSystem::AreaSpreadDistribution d = ParticleSystem::DISTRIBUTION_NONE;
	if (!lua_isnoneornil(L, 2))
	{
		const char *str = luaL_checkstring(L, 2);
		if (!ParticleSystem::getConstant(str, d))
			return luaL_error(L, "Invalid particle distribution: %s", str);
	}
	// The remaining arguments are not read here, so a script can switch the spread off without
	// passing sizes; both are stored as 0.
	if (d == ParticleSystem::DISTRIBUTION_NONE)
	{
		t->setAreaSpread(d, 0.0f, 0.0f);
		return 0;
	}
	float x = luax_checkfloat(L, 3);
	float y = luax_checkfloat(L, 4);
	// Tested before the call, so the old distribution and spread stay in place after the error.
	if (x < 0.0f || y < 0.0f)
		return luaL_error(L, "Invalid area spread parameters (must be >= 0)");
	t->setAreaSpread(d, x, y);
	return 0;
}

// Returns the name and the two spreads in the order in which setAreaSpread takes them.
int w_getAreaSpread(lua_State *L)
{
	ParticleSystem *t = luax_checkparticlesystem(L, 1);
	const char *str = nullptr;
	ParticleSystem::getConstant(t->getAreaSpreadDistribution(), str);
	const Vector &v = t->getAreaSpreadParameters();
	lua_pushstring(L, str);
	lua_pushnumber(L, v.x);
	lua_pushnumber(L, v.y);
	return 3;
}

int w_setDirection(lua_State *L)
{
	luax_checkparticlesystem(L, 1)->setDirection(luax_checkfloat(L, 2));
	return 0;
}

int w_getDirection(lua_State *L)
{
	lua_pushnumber(L, luax_checkparticlesystem(L, 1)->getDirection());
	return 1;
}

int w_setSpread(lua_State *L)
{
	luax_checkparticlesystem(L, 1)->setSpread(luax_checkfloat(L, 2));
	return 0;
}

int w_getSpread(lua_State *L)
{
	lua_pushnumber(L, luax_checkparticlesystem(L, 1)->getSpread());
	return 1;
}

// The order is minimum x, minimum y, maximum x, maximum y. A missing maximum falls back to the
// minimum of its own axis, so (1, 2) passes 1, 2, 1, 2 and (1, 2, 5) passes 1, 2, 5, 2.
int w_setLinearAcceleration(lua_State *L)
{
	ParticleSystem *t = luax_checkparticlesystem(L, 1);
	float xmin = luax_checkfloat(L, 2);
	float ymin = luax_checkfloat(L, 3);
	float xmax = luax_optfloat(L, 4, xmin);
	float ymax = luax_optfloat(L, 5, ymin);
	t->setLinearAcceleration(xmin, ymin, xmax, ymax);
	return 0;
}

int w_getLinearAcceleration(lua_State *L)
{
	Vector min, max;
	luax_checkparticlesystem(L, 1)->getLinearAcceleration(min, max);
	lua_pushnumber(L, min.x);
	lua_pushnumber(L, min.y);
	lua_pushnumber(L, max.x);
	lua_pushnumber(L, max.y);
	return 4;
}

int w_setSizes(lua_State *L)
{
	ParticleSystem *t = luax_checkparticlesystem(L, 1);
	// The arguments after the system itself, counted from the stack height.
	int n = lua_gettop(L) - 1;
	if (n > 8)
		return luaL_error(L, "At most eight (8) sizes may be used.");
	// Includes a call with no size at all: luax_checkfloat then finds nothing at index 2 and
	// raises the error.
	if (n <= 1)
	{
		t->setSize(luax_checkfloat(L, 2));
		return 0;
	}
	// All sizes are converted before the system is touched, so a bad one among them leaves the old
	// list unchanged.
	std::vector<float> sizes;
	for (int i = 0; i < n; i++)
		sizes.push_back(luax_checkfloat(L, 2 + i));
	t->setSizes(sizes);
	return 0;
}

// The sizes come back as separate results, in the form setSizes takes them.
int w_getSizes(lua_State *L)
{
	const std::vector<float> &sizes = luax_checkparticlesystem(L, 1)->getSizes();
	for (float s : sizes)
		lua_pushnumber(L, s);
	return (int) sizes.size();
}

int w_setSizeVariation(lua_State *L)
{
	ParticleSystem *t = luax_checkparticlesystem(L, 1);
	float v = luax_checkfloat(L, 2);
	// The negated form rejects NaN as well, which "v < 0 || v > 1" would let through.
	if (!(v >= 0.0f && v <= 1.0f))
		return luaL_error(L, "Size variation has to be between 0 and 1, inclusive.");
	t->setSizeVariation(v);
	return 0;
}

int w_getSizeVariation(lua_State *L)
{
	lua_pushnumber(L, luax_checkparticlesystem(L, 1)->getSizeVariation());
	return 1;
}

int w_setSpinVariation(lua_State *L)
{
	luax_checkparticlesystem(L, 1)->setSpinVariation(luax_checkfloat(L, 2));
	return 0;
}

int w_getSpinVariation(lua_State *L)
{
	lua_pushnumber(L, luax_checkparticlesystem(L, 1)->getSpinVariation());
	return 1;
}

// Accepts up to eight colours in one of two forms: a table for each colour, or plain numbers in
// groups of four. The type of argument 2 decides which form the whole call uses. Components are
// kept as floats on a scale where 255 is full alpha.
int w_setColors(lua_State *L)
{
	ParticleSystem *t = luax_checkparticlesystem(L, 1);
	int n = lua_gettop(L) - 1;
	std::vector<ColorT<float>> colors;

	if (lua_istable(L, 2))
	{
		if (n > 8)
			return luaL_error(L, "At most eight (8) colors may be used.");
		for (int i = 0; i < n; i++)
		{
			int idx = 2 + i;
			luaL_checktype(L, idx, LUA_TTABLE);
			// Three components are enough, because a missing fourth is read as nil below and
			// becomes an alpha of 255.
			if (luax_objlen(L, idx) < 3)
				return luaL_argerror(L, idx, "expected 4 color components");
			// The table is at an absolute index, so it does not shift while its four values are
			// pushed. They end up at -4 (red) to -1 (alpha).
			for (int j = 1; j <= 4; j++)
				lua_rawgeti(L, idx, j);
			ColorT<float> c;
			c.r = luax_checkfloat(L, -4);
			c.g = luax_checkfloat(L, -3);
			c.b = luax_checkfloat(L, -2);
			c.a = luax_optfloat(L, -1, 255.0f);
			// Restores the stack height before the next colour, whose values are again read at -4
			// to -1.
			lua_pop(L, 4);
			colors.push_back(c);
		}
	}
	else
	{
		// Three numbers are one colour without alpha; any other count has to be a positive
		// multiple of 4. Seven numbers fail, with 7 % 4 = 3 reported as the components of the
		// incomplete colour.
		if (n != 3 && (n <= 0 || n % 4 != 0))
			return luaL_error(L, "Expected red, green, blue, and alpha. Only got %d of 4 components.", n % 4);
		// Eight colours of four components make 32 numbers.
		if (n > 32)
			return luaL_error(L, "At most eight (8) colors may be used.");
		// The three-number form gets an alpha of 255. Otherwise colour i starts at argument 4 * i
		// + 2, so the second one (i = 1) is read from arguments 6 to 9.
		if (n == 3)
			colors.emplace_back(luax_checkfloat(L, 2), luax_checkfloat(L, 3), luax_checkfloat(L, 4), 255.0f);
		else
			for (int i = 0; i < n / 4; i++)
				colors.emplace_back(luax_checkfloat(L, 4 * i + 2), luax_checkfloat(L, 4 * i + 3),
					luax_checkfloat(L, 4 * i + 4), luax_checkfloat(L, 4 * i + 5));
	}

	// Reached after all colours have been converted, so an error above leaves the previous colours
	// in place.
	t->setColor(colors);
	return 0;
}

// Returns one table of four components per colour as separate results, which is the table form of
// setColors.
int w_getColors(lua_State *L)
{
	std::vector<ColorT<float>> colors = luax_checkparticlesystem(L, 1)->getColor();
	for (const ColorT<float> &c : colors)
	{
		lua_createtable(L, 4, 0);
		lua_pushnumber(L, c.r);
		lua_rawseti(L, -2, 1);
		lua_pushnumber(L, c.g);
		lua_rawseti(L, -2, 2);
		lua_pushnumber(L, c.b);
		lua_rawseti(L, -2, 3);
		lua_pushnumber(L, c.a);
		lua_rawseti(L, -2, 4);
	}
	return (int) colors.size();
}

// Takes the quads as one table or as separate arguments. A call without quads and a call with an
// empty table both end in the overload without a list.
int w_setQuads(lua_State *L)
{
	ParticleSystem *t = luax_checkparticlesystem(L, 1);
	std::vector<Quad *> quads;

	if (lua_istable(L, 2))
	{
		for (int i = 1; i <= (int) luax_objlen(L, 2); i++)
		{
			lua_rawgeti(L, 2, i);
			quads.push_back(luax_checkquad(L, -1));
			// The popped quad is still referred to by the table in argument 2, so the pointer kept
			// in the list stays usable during this call.
			lua_pop(L, 1);
		}
	}
	else
	{
		for (int i = 2; i <= lua_gettop(L); i++)
			quads.push_back(luax_checkquad(L, i));
	}

	if (quads.empty())
		t->setQuads();
	else
		t->setQuads(quads);
	return 0;
}

// Unlike getColors, packs the quads into a single table, which is empty if there are none and can
// be passed to setQuads as it is.
int w_getQuads(lua_State *L)
{
	std::vector<Quad *> quads = luax_checkparticlesystem(L, 1)->getQuads();
	lua_createtable(L, (int) quads.size(), 0);
	for (size_t i = 0; i < quads.size(); i++)
	{
		luax_pushtype(L, TYPE_QUAD, quads[i]);
		// Stores the quad just pushed into the table beneath it and pops it.
		lua_rawseti(L, -2, (int) i + 1);
	}
	return 1;
}

int w_setOffset(lua_State *L)
{
	luax_checkparticlesystem(L, 1)->setOffset(luax_checkfloat(L, 2), luax_checkfloat(L, 3));
	return 0;
}

int w_getOffset(lua_State *L)
{
	const Vector &v = luax_checkparticlesystem(L, 1)->getOffset();
	lua_pushnumber(L, v.x);
	lua_pushnumber(L, v.y);
	return 2;
}

int w_setRelativeRotation(lua_State *L)
{
	luax_checkparticlesystem(L, 1)->setRelativeRotation(luax_toboolean(L, 2));
	return 0;
}

int w_hasRelativeRotation(lua_State *L)
{
	luax_pushboolean(L, luax_checkparticlesystem(L, 1)->hasRelativeRotation());
	return 1;
}

int w_getCount(lua_State *L)
{
	lua_pushnumber(L, luax_checkparticlesystem(L, 1)->getCount());
	return 1;
}

int w_start(lua_State *L)
{
	luax_checkparticlesystem(L, 1)->start();
	return 0;
}

int w_stop(lua_State *L)
{
	luax_checkparticlesystem(L, 1)->stop();
	return 0;
}

int w_pause(lua_State *L)
{
	luax_checkparticlesystem(L, 1)->pause();
	return 0;
}

int w_reset(lua_State *L)
{
	luax_checkparticlesystem(L, 1)->reset();
	return 0;
}

int w_emit(lua_State *L)
{
	ParticleSystem *t = luax_checkparticlesystem(L, 1);
	uint32_t n = (uint32_t) luax_checkint(L, 2);
	t->emit(n);
	return 0;
}

int w_isActive(lua_State *L)
{
	luax_pushboolean(L, luax_checkparticlesystem(L, 1)->isActive());
	return 1;
}

int w_isPaused(lua_State *L)
{
	luax_pushboolean(L, luax_checkparticlesystem(L, 1)->isPaused());
	return 1;
}

int w_isStopped(lua_State *L)
{
	luax_pushboolean(L, luax_checkparticlesystem(L, 1)->isStopped());
	return 1;
}

int w_update(lua_State *L)
{
	ParticleSystem *t = luax_checkparticlesystem(L, 1);
	// The time step is required and has no default.
	float dt = luax_checkfloat(L, 2);
	luax_catchexcept(L, [&]() { t->update(dt); });
	return 0;
}

// Maps script names to functions. The RANGE pairs are listed here by their generated names, so a
// new RANGE line also needs its two entries. The null pair ends the list.
const luaL_Reg w_ParticleSystem_functions[] =
{
	{"clone", w_clone},
	{"setTexture", w_setTexture},
	{"getTexture", w_getTexture},
	{"setBufferSize", w_setBufferSize},
	{"getBufferSize", w_getBufferSize},
	{"setInsertMode", w_setInsertMode},
	{"getInsertMode", w_getInsertMode},
	{"setEmissionRate", w_setEmissionRate},
	{"getEmissionRate", w_getEmissionRate},
	{"setEmitterLifetime", w_setEmitterLifetime},
	{"getEmitterLifetime", w_getEmitterLifetime},
	{"setParticleLifetime", w_setParticleLifetime},
	{"getParticleLifetime", w_getParticleLifetime},
	{"setPosition", w_setPosition},
	{"getPosition", w_getPosition},
	{"moveTo", w_moveTo},
	{"setAreaSpread", w_setAreaSpread},
	{"getAreaSpread", w_getAreaSpread},
	{"setDirection", w_setDirection},
	{"getDirection", w_getDirection},
	{"setSpread", w_setSpread},
	{"getSpread", w_getSpread},
	{"setSpeed", w_setSpeed},
	{"getSpeed", w_getSpeed},
	{"setLinearAcceleration", w_setLinearAcceleration},
	{"getLinearAcceleration", w_getLinearAcceleration},
	{"setRadialAcceleration", w_setRadialAcceleration},
	{"getRadialAcceleration", w_getRadialAcceleration},
	{"setTangentialAcceleration", w_setTangentialAcceleration},
	{"getTangentialAcceleration", w_getTangentialAcceleration},
	{"setLinearDamping", w_setLinearDamping},
	{"getLinearDamping", w_getLinearDamping},
	{"setSizes", w_setSizes},
	{"getSizes", w_getSizes},
	{"setSizeVariation", w_setSizeVariation},
	{"getSizeVariation", w_getSizeVariation},
	{"setRotation", w_setRotation},
	{"getRotation", w_getRotation},
	{"setSpin", w_setSpin},
	{"getSpin", w_getSpin},
	{"setSpinVariation", w_setSpinVariation},
	{"getSpinVariation", w_getSpinVariation},
	{"setColors", w_setColors},
	{"getColors", w_getColors},
	{"setQuads", w_setQuads},
	{"getQuads", w_getQuads},
	{"setOffset", w_setOffset},
	{"getOffset", w_getOffset},
	{"setRelativeRotation", w_setRelativeRotation},
	{"hasRelativeRotation", w_hasRelativeRotation},
	{"getCount", w_getCount},
	{"start", w_start},
	{"stop", w_stop},
	{"pause", w_pause},
	{"reset", w_reset},
	{"emit", w_emit},
	{"isActive", w_isActive},
	{"isPaused", w_isPaused},
	{"isStopped", w_isStopped},
	{"update", w_update},
	{nullptr, nullptr}
};

} // anonymous

int luaopen_particlesystem(lua_State *L)
{
	return luax_register_type(L, TYPE_PARTICLE_SYSTEM, "ParticleSystem", w_ParticleSystem_functions, nullptr);
}

} // opengl
} // graphics
} // dido
