/*
 * Binds the math module to Lua. The w_ functions read and check arguments, call the shared Math
 * object and push the results, with helpers for point lists, colour components, formats and
 * levels. Noise and gamma conversion are also offered as plain C function pointers in a struct,
 * which luaopen_dido_math hands to an embedded Lua chunk after registering the module. Both routes
 * reach the same code, so they give the same values.
 */
#include "wrap_Math.h"
#include "MathModule.h"
#include "BezierCurve.h"
#include "wrap_RandomGenerator.h"
#include "wrap_BezierCurve.h"
#include "wrap_CompressedData.h"
#include "noise1234/noise1234.h"
#include "noise1234/simplexnoise1234.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace dido
{
namespace math
{

namespace
{

// What the embedded chunk declares as FFI_Math.
struct FFI_Math
{
	// The order and signatures of these pointers must match the chunk's declaration, as nothing
	// checks them at run time.
	float (*noise1)(float x);
	float (*noise2)(float x, float y);
	float (*noise3)(float x, float y, float z);
	float (*noise4)(float x, float y, float z, float w);
	float (*gammaToLinear)(float c);
	float (*linearToGamma)(float c);
};

float noise1(float x)
{
	// Moves noise from the range -1..1 to 0..1: -1 gives 0, 0 gives 0.5.
	return SimplexNoise1234::noise(x) * 0.5f + 0.5f;
}

float noise2(float x, float y)
{
	return SimplexNoise1234::noise(x, y) * 0.5f + 0.5f;
}

float noise3(float x, float y, float z)
{
	// Three and four dimensions use Noise1234 instead of the simplex version used for one and two.
	return Noise1234::noise(x, y, z) * 0.5f + 0.5f;
}

float noise4(float x, float y, float z, float w)
{
	return Noise1234::noise(x, y, z, w) * 0.5f + 0.5f;
}

float gammaToLinear(float c)
{
	// A plain function is needed because a member function cannot be stored in an ordinary C
	// function pointer.
	return Math::instance.gammaToLinear(c);
}

float linearToGamma(float c)
{
	return Math::instance.linearToGamma(c);
}

// Filled by position, so a new field must be added at the same place in both. It has static
// lifetime because Lua keeps only its address.
FFI_Math ffifuncs = {noise1, noise2, noise3, noise4, gammaToLinear, linearToGamma};

// Points from a flat table {x1, y1, x2, y2, ...} at 1, or from the arguments.
std::vector<Vector> checkvertices(lua_State *L)
{
	std::vector<Vector> points;

	if (lua_istable(L, 1))
	{
		int n = (int) lua_objlen(L, 1);
		points.reserve(luax_reservelen((size_t) n / 2));
		for (int i = 1; i <= n; i += 2)
		{
			lua_rawgeti(L, 1, i);
			// With an odd count the last read gives nil, and the number check below raises an
			// error.
			lua_rawgeti(L, 1, i + 1);
			float x = (float) luaL_checknumber(L, -2);
			float y = (float) luaL_checknumber(L, -1);
			lua_pop(L, 2);
			points.push_back(Vector(x, y));
		}
	}
	else
	{
		int n = lua_gettop(L);
		points.reserve(n / 2);
		for (int i = 1; i <= n; i += 2)
		{
			float x = (float) luaL_checknumber(L, i);
			// An odd number of arguments fails here, on the missing y.
			float y = (float) luaL_checknumber(L, i + 1);
			points.push_back(Vector(x, y));
		}
	}

	return points;
}

// Up to four components in 0..255, from a table at 1 or from the arguments.
int readcomponents(lua_State *L, float color[4])
{
	int count = 0;

	if (lua_istable(L, 1))
	{
		// Entries beyond the fourth are ignored.
		count = std::min((int) lua_objlen(L, 1), 4);
		for (int i = 0; i < count; i++)
		{
			lua_rawgeti(L, 1, i + 1);
			color[i] = (float) luaL_checknumber(L, -1) / 255.0f;
			lua_pop(L, 1);
		}
	}
	else
	{
		count = std::min(lua_gettop(L), 4);
		for (int i = 0; i < count; i++)
			color[i] = (float) luaL_checknumber(L, i + 1) / 255.0f;
	}

	// Nothing read: the usual error for a missing number.
	if (count == 0)
		luaL_checknumber(L, 1);

	return count;
}

int convertcomponents(lua_State *L, float (Math::*convert)(float) const)
{
	float color[4];
	int count = readcomponents(L, color);

	// Alpha is linear already.
	for (int i = 0; i < count; i++)
	{
		// Only the first three components are converted: 128 becomes about 55 through
		// gammaToLinear, while an alpha of 128 stays 128.
		float c = i < 3 ? (Math::instance.*convert)(color[i]) : color[i];
		lua_pushnumber(L, c * 255.0f);
	}
	return count;
}

Compressor::Format checkformat(lua_State *L, int idx)
{
	const char *name = luaL_checkstring(L, idx);
	// Just a starting value; an unknown name raises an error, so it is never returned by mistake.
	Compressor::Format format = Compressor::FORMAT_LZ4;
	if (!Compressor::getConstant(name, format))
		luaL_error(L, "Invalid compressed data format: %s", name);
	return format;
}

int optlevel(lua_State *L, int idx)
{
	double d = luaL_optnumber(L, idx, -1);
	// NaN is the only value unequal to itself. It and the extremes are caught first because
	// casting them to int is undefined; 9.7 becomes 9 and 1e300 becomes INT_MAX.
	if (d != d || d <= (double) INT_MIN)
		return -1;
	if (d >= (double) INT_MAX)
		return INT_MAX;
	return (int) d;
}

} // anonymous

int w__getRandomGenerator(lua_State *L)
{
	// The generator is a member of Math and not a new object, hence luax_pushtype instead of
	// luax_pushnew.
	luax_pushtype(L, TYPE_RANDOM_GENERATOR, Math::instance.getRandomGenerator());
	return 1;
}

int w_newRandomGenerator(lua_State *L)
{
	RandomGenerator::Seed seed;
	// Counting arguments means an explicit nil is treated as a seed and refused, not taken as
	// absent.
	bool seeded = lua_gettop(L) > 0;
	if (seeded)
		seed = luax_checkrandomseed(L, 1);

	// Created only after the seed has been read, so a bad argument cannot leave an object behind.
	RandomGenerator *rng = Math::instance.newRandomGenerator();
	if (seeded)
		rng->setSeed(seed);

	luax_pushnew(L, TYPE_RANDOM_GENERATOR, rng);
	return 1;
}

int w_newBezierCurve(lua_State *L)
{
	std::vector<Vector> points = checkvertices(L);
	BezierCurve *curve = Math::instance.newBezierCurve(points);
	luax_pushnew(L, TYPE_BEZIER_CURVE, curve);
	return 1;
}

int w_triangulate(lua_State *L)
{
	std::vector<Vector> vertices = checkvertices(L);
	if (vertices.size() < 3)
		return luaL_error(L, "Need at least 3 vertices to triangulate");

	std::vector<Triangle> triangles;
	// Three points are already a triangle and come back in the order given.
	if (vertices.size() == 3)
		triangles.push_back(Triangle(vertices[0], vertices[1], vertices[2]));
	else
		luax_catchexcept(L, [&]() { triangles = Math::instance.triangulate(vertices); });

	lua_createtable(L, (int) triangles.size(), 0);
	for (size_t i = 0; i < triangles.size(); i++)
	{
		const Triangle &tri = triangles[i];
		const Vector corners[3] = {tri.a, tri.b, tri.c};

		// One inner table per triangle, {x1, y1, x2, y2, x3, y3}.
		lua_createtable(L, 6, 0);
		for (int k = 0; k < 3; k++)
		{
			lua_pushnumber(L, corners[k].x);
			lua_rawseti(L, -2, 2 * k + 1);
			lua_pushnumber(L, corners[k].y);
			lua_rawseti(L, -2, 2 * k + 2);
		}
		lua_rawseti(L, -2, (int) i + 1);
	}
	return 1;
}

int w_isConvex(lua_State *L)
{
	std::vector<Vector> vertices = checkvertices(L);
	luax_pushboolean(L, Math::instance.isConvex(vertices));
	return 1;
}

int w_gammaToLinear(lua_State *L)
{
	return convertcomponents(L, &Math::gammaToLinear);
}

int w_linearToGamma(lua_State *L)
{
	return convertcomponents(L, &Math::linearToGamma);
}

int w_noise(lua_State *L)
{
	// No arguments counts as one, so the usual missing-number error appears; arguments past the
	// fourth are ignored.
	int dimensions = std::min(std::max(lua_gettop(L), 1), 4);
	float c[4];
	for (int i = 0; i < dimensions; i++)
		c[i] = (float) luaL_checknumber(L, i + 1);

	float value = 0.0f;
	switch (dimensions)
	{
	case 1:
		value = noise1(c[0]);
		break;
	case 2:
		value = noise2(c[0], c[1]);
		break;
	case 3:
		value = noise3(c[0], c[1], c[2]);
		break;
	default:
		value = noise4(c[0], c[1], c[2], c[3]);
		break;
	}

	lua_pushnumber(L, value);
	return 1;
}

int w_compress(lua_State *L)
{
	Compressor::Format format = Compressor::FORMAT_LZ4;
	if (!lua_isnoneornil(L, 2))
		format = checkformat(L, 2);

	int level = optlevel(L, 3);
	CompressedData *cdata = nullptr;

	// Also true for numbers, which lua_tolstring turns into text before they are compressed.
	if (lua_isstring(L, 1))
	{
		size_t rawsize = 0;
		const char *rawbytes = lua_tolstring(L, 1, &rawsize);
		luax_catchexcept(L, [&]() { cdata = Math::instance.compress(format, rawbytes, rawsize, level); });
	}
	else
	{
		Data *rawdata = luax_checktype<Data>(L, 1, TYPE_DATA);
		luax_catchexcept(L, [&]() { cdata = Math::instance.compress(format, rawdata, level); });
	}

	luax_pushnew(L, TYPE_COMPRESSED_DATA, cdata);
	return 1;
}

int w_decompress(lua_State *L)
{
	char *rawbytes = nullptr;
	// Zero tells the compressor that the size is not known beforehand.
	size_t rawsize = 0;

	// Such an object carries its own format, so argument 2 is read only in the other branch.
	if (luax_istype(L, 1, TYPE_COMPRESSED_DATA))
	{
		CompressedData *data = luax_checkcompresseddata(L, 1);
		luax_catchexcept(L, [&]() { rawbytes = Math::instance.decompress(data, rawsize); });
	}
	else
	{
		Compressor::Format format = checkformat(L, 2);
		const char *cbytes = nullptr;
		size_t compressedsize = 0;

		if (luax_istype(L, 1, TYPE_DATA))
		{
			Data *data = luax_checkdata(L, 1);
			cbytes = (const char *) data->getData();
			compressedsize = data->getSize();
		}
		else
			cbytes = luaL_checklstring(L, 1, &compressedsize);

		luax_catchexcept(L, [&]() { rawbytes = Math::instance.decompress(format, cbytes, compressedsize, rawsize); });
	}

	// Freed even when the push raises a Lua error.
	std::unique_ptr<char[]> owned(rawbytes);
	// Lua copies the bytes, so the array can be freed on return.
	lua_pushlstring(L, owned.get(), rawsize);
	return 1;
}

static const luaL_Reg functions[] =
{
	{ "_getRandomGenerator", w__getRandomGenerator },
	{ "newRandomGenerator", w_newRandomGenerator },
	{ "newBezierCurve", w_newBezierCurve },
	{ "triangulate", w_triangulate },
	{ "isConvex", w_isConvex },
	{ "gammaToLinear", w_gammaToLinear },
	{ "linearToGamma", w_linearToGamma },
	{ "noise", w_noise },
	{ "compress", w_compress },
	{ "decompress", w_decompress },
	{ nullptr, nullptr }
};

static const lua_CFunction types[] =
{
	luaopen_randomgenerator,
	luaopen_beziercurve,
	luaopen_compresseddata,
	nullptr
};

} // math
} // dido

using namespace dido;

DIDO_EXPORT int luaopen_dido_math(lua_State *L)
{
	// Adds a reference for this load, on top of the one the constructor took.
	math::Math::instance.retain();

	WrappedModule w;
	w.module = &math::Math::instance;
	w.name = "math";
	w.type = TYPE_MATH_MODULE;
	w.functions = math::functions;
	w.types = math::types;

	int n = luax_register_module(L, w);

	// The module-level random functions, forwarded to the module's generator.
	lua_pushvalue(L, -1);
	// The chunk receives two arguments: a second reference to the module table and this pointer.
	// The original table stays on the stack to be returned.
	lua_pushlightuserdata(L, &math::ffifuncs);
	luax_runembedded(L, "wrap_Math.lua", "wrap_Math.lua", 2);

	return n;
}
