// dido.math through Lua beside the same work done raw: compression against
// liblz4 and zlib called directly on the same data (the raw decompressors
// hand Lua the same string), and noise, Bezier evaluation and triangulation
// against the same routines called bare.
#include "common/runtime.h"
#include "compare.h"
#include "modules/math/BezierCurve.h"
#include "modules/math/MathModule.h"
#include "modules/math/wrap_Math.h"
#include "noise1234/simplexnoise1234.h"

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lz4hc.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace dido;
using bench::cpuTimeOf;

namespace
{

const size_t DATA_SIZE = 4 << 20;

// Text-like runs with noise between them: neither trivial nor incompressible.
const std::string &sample()
{
	// Built on the first call and reused, so both sides of every compression figure work on the
	// same bytes.
	static std::string s;
	if (s.empty())
	{
		const char *words[] = {"player ", "score ", "level ", "enemy ", "x=", "y=", "\n", "{}, "};
		// The fixed seed makes the data the same on every run, and with it the compressed sizes.
		uint32_t x = 2024;
		while (s.size() < DATA_SIZE)
		{
			// Unsigned arithmetic wraps at 32 bits by design. The choices below use the upper
			// bits, because the low bits of such a generator repeat after short cycles.
			x = x * 1103515245u + 12345u;
			// A zero remainder adds eight noise bytes; the other three remainders add a word.
			if ((x >> 16) % 4 == 0)
				for (int i = 0; i < 8; i++)
				{
					x = x * 1103515245u + 12345u;
					s.push_back((char) (x >> 24));
				}
			else
				s += words[(x >> 16) % 8];
		}
		// The last append can overshoot by up to 7 bytes (8 noise bytes onto DATA_SIZE - 1). The
		// cut gives the exact size the raw decompressor allocates.
		s.resize(DATA_SIZE);
	}
	return s;
}

void check(lua_State *L, int status)
{
	if (status != 0)
		throw bench::Failure(lua_tostring(L, -1));
}

// Gives a new state with the module in global m and the sample in global data, the names the
// chunks use. The caller closes it.
lua_State *mathState()
{
	lua_State *L = luax_newstate();
	luax_insistpinnedthread(L);
	lua_pushcfunction(L, luaopen_dido_math);
	lua_call(L, 0, 1);
	lua_setglobal(L, "m");
	const std::string &s = sample();
	// The length is passed because the noise can contain zero bytes, which would end a C string
	// early.
	lua_pushlstring(L, s.data(), s.size());
	lua_setglobal(L, "data");
	return L;
}

// A chunk run once per turn; what it returns is kept as text, to check the
// sides by.
struct Chunk
{	// Passed to compare by std::ref: a copy would keep its own result.
	Chunk(const Chunk &) = delete;
	Chunk &operator=(const Chunk &) = delete;


	lua_State *L;
	// Registry reference to the compiled chunk. It is never released on its own but goes with the
	// state, so a Chunk may outlive lua_close as long as it isn't run again.
	int fn;
	std::string result;

	Chunk(lua_State *L, const std::string &code) : L(L)
	{
		// Compiling happens here, outside the clock, so a turn pays only for running the chunk.
		check(L, luaL_loadstring(L, code.c_str()));
		fn = luaL_ref(L, LUA_REGISTRYINDEX);
	}

	// The full collection is inside the timed part, so each turn pays for the garbage it makes and
	// leaves none for the next side. The chunk's return value is still on the stack then and
	// survives it.
	double operator()()
	{
		double t = cpuTimeOf([&] {
			lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
			check(L, lua_pcall(L, 0, 1, 0));
			lua_gc(L, LUA_GCCOLLECT, 0);
		});
		char buf[64];
		// 17 significant digits tell any two different doubles apart, so equal texts mean equal
		// numbers; Lua's own conversion would round to fewer.
		if (lua_type(L, -1) == LUA_TNUMBER)
			snprintf(buf, sizeof(buf), "%.17g", lua_tonumber(L, -1));
		// A chunk without a return value yields nil, since lua_pcall asks for one result, and is
		// recorded as "nothing". The text is copied before the pop, after which Lua may free it.
		result = lua_type(L, -1) == LUA_TNUMBER ? buf : lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "nothing";
		lua_pop(L, 1);
		return t;
	}
};

bench::Figure figure(const std::string &name, double items, const char *unit)
{
	bench::Figure f;
	f.name = name;
	f.items = items;
	f.unit = unit;
	return f;
}

struct Codec
{
	const char *name;
	const char *format;
	int level;
};

// The benchmarks pick a row by its index, so reordering or adding rows means changing the ranges
// and Args they are registered with.
const Codec CODECS[] = {
	{"lz4", "lz4", -1},
	{"lz4 hc", "lz4", 9},
	{"zlib", "zlib", 6},
	{"gzip", "gzip", 6},
};

std::string compressC(const Codec &c, const std::string &s)
{
	std::string out;
	if (strcmp(c.format, "lz4") == 0)
	{
		// Sized for the worst case, so incompressible input still fits; the real length is cut to
		// afterwards.
		out.resize((size_t) LZ4_compressBound((int) s.size()));
		int n = c.level > 8 ? LZ4_compress_HC(s.data(), &out[0], (int) s.size(), (int) out.size(), c.level)
			: LZ4_compress_default(s.data(), &out[0], (int) s.size(), (int) out.size());
		out.resize((size_t) n);
		return out;
	}
	z_stream z;
	memset(&z, 0, sizeof(z));
	// Window bits of 15 write a zlib wrapper; adding 16, which makes 31, writes a gzip one.
	deflateInit2(&z, c.level, Z_DEFLATED, strcmp(c.format, "gzip") == 0 ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
	// Asked after deflateInit2 because the bound depends on the stream's settings. With this much
	// room a single deflate call with Z_FINISH completes the stream.
	out.resize(deflateBound(&z, (uLong) s.size()));
	z.next_in = (Bytef *) s.data();
	z.avail_in = (uInt) s.size();
	z.next_out = (Bytef *) &out[0];
	z.avail_out = (uInt) out.size();
	deflate(&z, Z_FINISH);
	out.resize(z.total_out);
	deflateEnd(&z);
	return out;
}

void BM_Compress(benchmark::State &state)
{
	const Codec &c = CODECS[state.range(0)];
	lua_State *L = mathState();
	Chunk engine(L, "local c = m.compress(data, '" + std::string(c.format) + "', " + std::to_string(c.level) + ") return c:getSize()");
	const std::string &s = sample();
	double rawSize = 0;
	auto raw = [&] { return cpuTimeOf([&] { rawSize = (double) compressC(c, s).size(); }); };
	bench::Figure f = figure(std::string("compress ") + c.name, DATA_SIZE / 1048576.0, "MB");
	// High-compression lz4 is far slower than the other codecs, so it gets fewer turns.
	f.turns = c.level > 8 ? 3 : 7;
	// The same library at the same level: the same bytes, after the engine's
	// 4-byte size header for lz4.
	double header = strcmp(c.format, "lz4") == 0 ? 4 : 0;
	// For lz4, a raw size of 1000 must meet an engine size of 1004; for zlib and gzip the two must
	// be equal.
	bench::compare(state, f, std::ref(engine), std::ref(raw), [&] { return bench::same("compressed size", atof(engine.result.c_str()), rawSize + header); });
	lua_close(L);
}
DIDO_FIGURE(BM_Compress)->DenseRange(0, 3);

// The raw decompressor from Lua: a new buffer of the known size, then the string.
const Codec *rawCodec = nullptr;

// A Lua C function gets only the state, so the codec comes through rawCodec, which must be set
// before this is called.
int raw_decompress(lua_State *L)
{
	size_t n = 0;
	const char *packed = luaL_checklstring(L, 1, &n);
	char *out = (char *) malloc(DATA_SIZE);
	size_t size = DATA_SIZE;
	if (strcmp(rawCodec->format, "lz4") == 0)
		size = (size_t) LZ4_decompress_safe(packed, out, (int) n, (int) DATA_SIZE);
	else
	{
		z_stream z;
		memset(&z, 0, sizeof(z));
		// 47 is 15 window bits plus 32, which makes zlib detect a zlib or gzip header by itself,
		// so one path serves both formats.
		inflateInit2(&z, 47);
		z.next_in = (Bytef *) packed;
		z.avail_in = (uInt) n;
		z.next_out = (Bytef *) out;
		z.avail_out = (uInt) DATA_SIZE;
		inflate(&z, Z_FINISH);
		size = z.total_out;
		inflateEnd(&z);
	}
	// Lua copies the bytes into its own string, so the buffer can be freed right after.
	lua_pushlstring(L, out, size);
	free(out);
	return 1;
}

void BM_Decompress(benchmark::State &state)
{
	const Codec &c = CODECS[state.range(0)];
	bool fromString = state.range(1) != 0;
	lua_State *L = mathState();
	lua_pushcfunction(L, raw_decompress);
	lua_setglobal(L, "raw_decompress");
	// The raw side needs its own packed input: the engine's lz4 data starts with a size header
	// that LZ4_decompress_safe would take for compressed data.
	std::string packed = compressC(c, sample());
	lua_pushlstring(L, packed.data(), packed.size());
	lua_setglobal(L, "rawpacked");
	// A temporary Chunk run once, untimed by compare, to leave packed and packedstring as globals
	// for the engine's chunk.
	Chunk(L, "packed = m.compress(data, '" + std::string(c.format) + "') packedstring = packed:getString()")();
	// Each returns whether it gave back the data.
	Chunk engine(L, fromString ? "local s = m.decompress(packedstring, '" + std::string(c.format) + "') return tostring(s == data)"
		: "local s = m.decompress(packed) return tostring(s == data)");
	Chunk raw(L, "local s = raw_decompress(rawpacked) return tostring(s == data)");
	rawCodec = &c;
	bench::compare(state, figure(std::string("decompress ") + c.name + (fromString ? " from a string" : ""), DATA_SIZE / 1048576.0, "MB"),
		std::ref(engine), std::ref(raw), [&] { return bench::same("gave back the data", engine.result, "true") + bench::same("gave back the data", raw.result, "true"); });
	lua_close(L);
}
// The pairs are codec index and whether the engine reads from a string. Index 1 is left out: lz4
// hc unpacks as the same lz4 format.
DIDO_FIGURE(BM_Decompress)->Args({0, 0})->Args({0, 1})->Args({2, 0})->Args({2, 1})->Args({3, 0});

const int CALLS = 20000;

bench::Figure calls(const char *name)
{
	bench::Figure f = figure(name, CALLS, "call");
	f.goal = 1.2;
	f.turns = 21;
	return f;
}

int raw_noise(lua_State *L)
{
	float x = (float) luaL_checknumber(L, 1), y = (float) luaL_checknumber(L, 2);
	// Moves noise from -1..1 to 0..1: -1 gives 0, 0 gives 0.5 and 1 gives 1.
	lua_pushnumber(L, SimplexNoise1234::noise(x, y) * 0.5f + 0.5f);
	return 1;
}

void BM_Noise(benchmark::State &state)
{
	lua_State *L = mathState();
	lua_register(L, "raw_noise", raw_noise);
	// The function arrives as an argument and stays in a local, so the loop times the calls
	// without a table or global lookup for each.
	std::string loop = "local noise = ... local r for i = 1, " + std::to_string(CALLS) + " do r = noise(i * 0.01, 0.5) end return r";
	auto chunk = [&](const char *fn) {
		std::string code = "return (function(...) " + loop + " end)(" + fn + ")";
		return Chunk(L, code);
	};
	// Chunk can't be copied or moved, so returning one from the lambda relies on C++17 building it
	// directly in the variable.
	Chunk engine = chunk("m.noise"), raw = chunk("raw_noise");
	bench::compare(state, calls("dido.math.noise(x, y)"), std::ref(engine), std::ref(raw), [&] { return bench::same("last noise", engine.result, raw.result); });
	lua_close(L);
}
DIDO_FIGURE(BM_Noise);

int raw_evaluate(lua_State *L)
{
	math::BezierCurve *c = *(math::BezierCurve **) lua_touserdata(L, 1);
	Vector v = c->evaluate(luaL_checknumber(L, 2));
	lua_pushnumber(L, v.x);
	lua_pushnumber(L, v.y);
	return 2;
}

void BM_BezierEvaluate(benchmark::State &state)
{
	lua_State *L = mathState();
	check(L, luaL_dostring(L, "curve = m.newBezierCurve(0, 0, 100, 300, 400, -50, 600, 200)"));
	// The userdata holds a bare pointer and its metatable has no __gc, so Lua never frees the
	// curve. The reference taken here is released at the end, after the state is closed.
	math::BezierCurve *bare = new math::BezierCurve({Vector(0, 0), Vector(100, 300), Vector(400, -50), Vector(600, 200)});
	*(math::BezierCurve **) lua_newuserdata(L, sizeof(void *)) = bare;
	luaL_newmetatable(L, "bare.Curve");
	// The metatable serves as its own __index, which is how o:evaluate finds the function stored
	// in it.
	lua_pushvalue(L, -1);
	lua_setfield(L, -2, "__index");
	lua_pushcfunction(L, raw_evaluate);
	lua_setfield(L, -2, "evaluate");
	lua_setmetatable(L, -2);
	lua_setglobal(L, "barecurve");
	// The parameter runs from 1/20000 up to exactly 1, so the last point compared is the end of
	// the curve.
	std::string loop = " local x, y for i = 1, " + std::to_string(CALLS) + " do x, y = o:evaluate(i / " + std::to_string(CALLS) + ") end return x .. ',' .. y";
	Chunk engine(L, "local o = curve" + loop), raw(L, "local o = barecurve" + loop);
	bench::compare(state, calls("BezierCurve:evaluate"), std::ref(engine), std::ref(raw), [&] { return bench::same("last point", engine.result, raw.result); });
	lua_close(L);
	bare->release();
}
DIDO_FIGURE(BM_BezierEvaluate);

// A 200-vertex star: the binding reads the table and builds 198 triangle tables.
std::vector<Vector> star()
{
	std::vector<Vector> p;
	for (int i = 0; i < 200; i++)
	{
		// Even vertices lie at radius 100 and odd ones at 50: i = 0 gives (100, 0), and i = 1 is
		// turned 1.8 degrees at radius 50. The dents keep the polygon from being convex.
		double a = i * 2 * M_PI / 200, r = i % 2 ? 50 : 100;
		p.push_back(Vector(r * cos(a), r * sin(a)));
	}
	return p;
}

// What a C program handing triangles to Lua must do: read the polygon table
// into the routine's input and build a table of corner lists from its output.
int raw_triangulate(lua_State *L)
{
	luaL_checktype(L, 1, LUA_TTABLE);
	// Counts numbers, not vertices: 400 for the star. The loop takes them in pairs and ignores an
	// odd one at the end.
	int n = (int) lua_objlen(L, 1);
	std::vector<Vector> polygon;
	polygon.reserve((size_t) n / 2);
	for (int i = 1; i + 1 <= n; i += 2)
	{
		lua_rawgeti(L, 1, i);
		lua_rawgeti(L, 1, i + 1);
		polygon.push_back(Vector(lua_tonumber(L, -2), lua_tonumber(L, -1)));
		lua_pop(L, 2);
	}
	std::vector<math::Triangle> triangles = math::Math::instance.triangulate(polygon);
	lua_createtable(L, (int) triangles.size(), 0);
	for (size_t i = 0; i < triangles.size(); i++)
	{
		const Vector corners[3] = {triangles[i].a, triangles[i].b, triangles[i].c};
		lua_createtable(L, 6, 0);
		// Each triangle becomes a flat list x, y, x, y, x, y: corner 0 fills slots 1 and 2, corner
		// 2 fills slots 5 and 6.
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

// The triangles of a list of corner lists, as text.
const char *TRIANGLES_TEXT = R"(
	local t = ...
	local parts = {}
	for i, tri in ipairs(t) do parts[i] = table.concat(tri, ",") end
	return #t .. ":" .. table.concat(parts, ";")
)";

void BM_Triangulate(benchmark::State &state)
{
	lua_State *L = mathState();
	std::vector<Vector> polygon = star();
	lua_createtable(L, 400, 0);
	for (size_t i = 0; i < polygon.size(); i++)
	{
		lua_pushnumber(L, polygon[i].x);
		lua_rawseti(L, -2, (int) (2 * i + 1));
		lua_pushnumber(L, polygon[i].y);
		lua_rawseti(L, -2, (int) (2 * i + 2));
	}
	lua_setglobal(L, "polygon");
	lua_register(L, "raw_triangulate", raw_triangulate);
	// Loading only compiles the text; the resulting function is stored as a global and receives
	// the triangle list as its vararg.
	check(L, luaL_loadstring(L, TRIANGLES_TEXT));
	lua_setglobal(L, "trianglesText");
	// Each keeps its last triangles, compared after the turn.
	Chunk engine(L, "local t for i = 1, 20 do t = m.triangulate(polygon) end engineLast = t");
	Chunk raw(L, "local t for i = 1, 20 do t = raw_triangulate(polygon) end rawLast = t");
	// These must run after both timed chunks, which set the globals they read. Being separate,
	// they keep the text building out of the timing.
	Chunk engineText(L, "return trianglesText(engineLast)"), rawText(L, "return trianglesText(rawLast)");
	// The 20 items must match the loop count written in both chunks.
	bench::Figure f = figure("dido.math.triangulate, 200 vertices", 20, "polygon");
	bench::compare(state, f, std::ref(engine), std::ref(raw), [&] {
		engineText();
		rawText();
		return bench::same("triangles", engineText.result, rawText.result);
	});
	lua_close(L);
}
DIDO_FIGURE(BM_Triangulate);

} // anonymous
