// dido.math from Lua beside the same work done in C: compression against liblz4
// and zlib called directly on the same data, and random numbers against a C loop
// over the same generator. The ratios (Lua time / C time) print at the end.
#include "common/runtime.h"
#include "modules/math/RandomGenerator.h"
#include "modules/math/wrap_Math.h"

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lz4hc.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace dido;

namespace
{

const size_t DATA_SIZE = 4 << 20;

// Text-like runs with noise between them: neither trivial nor incompressible.
const std::string &sample()
{
	static std::string s;
	if (s.empty())
	{
		const char *words[] = {"player ", "score ", "level ", "enemy ", "x=", "y=", "\n", "{}, "};
		uint32_t x = 2024;
		while (s.size() < DATA_SIZE)
		{
			x = x * 1103515245u + 12345u;
			if ((x >> 16) % 4 == 0)
				for (int i = 0; i < 8; i++)
				{
					x = x * 1103515245u + 12345u;
					s.push_back((char) (x >> 24));
				}
			else
				s += words[(x >> 16) % 8];
		}
		s.resize(DATA_SIZE);
	}
	return s;
}

// Best seconds per item of each benchmark, for the ratios.
struct Ratios
{
	std::map<std::string, double> best;

	void record(const std::string &name, double secondsPerItem)
	{
		auto it = best.find(name);
		if (it == best.end() || secondsPerItem < it->second)
			best[name] = secondsPerItem;
	}

	~Ratios()
	{
		const char *pairs[][2] = {
			{"compress lz4 (lua)", "compress lz4 (c)"},
			{"compress lz4 hc (lua)", "compress lz4 hc (c)"},
			{"compress zlib (lua)", "compress zlib (c)"},
			{"compress gzip (lua)", "compress gzip (c)"},
			{"decompress lz4 (lua)", "decompress lz4 (c)"},
			{"decompress lz4 string (lua)", "decompress lz4 (c)"},
			{"decompress zlib (lua)", "decompress zlib (c)"},
			{"decompress zlib string (lua)", "decompress zlib (c)"},
			{"decompress gzip (lua)", "decompress gzip (c)"},
			{"rng:random() (lua)", "random() (c)"},
			{"dido.math.random() (lua)", "random() (c)"},
			{"rng:random(1, 6) (lua)", "random() (c)"},
		};
		printf("\n%-32s %14s %14s %8s\n", "engine through Lua", "engine", "baseline", "ratio");
		for (auto &p : pairs)
		{
			auto a = best.find(p[0]), b = best.find(p[1]);
			if (a == best.end() || b == best.end())
				continue;
			bool bytes = strncmp(p[0], "compress", 8) == 0 || strncmp(p[0], "decompress", 10) == 0;
			// Items are bytes for the codecs and draws for the generator: millions of them per second.
			double fa = 1.0 / a->second / 1e6;
			double fb = 1.0 / b->second / 1e6;
			printf("%-32s %10.1f %s %10.1f %s %7.2fx\n", p[0], fa, bytes ? "MB/s" : "M/s ", fb, bytes ? "MB/s" : "M/s ", a->second / b->second);
		}
	}
};

Ratios ratios;

// Times the loop itself so the ratio table needs nothing from the library's reporter.
template <typename F>
void timed(benchmark::State &state, const char *name, double itemsPerIteration, F body)
{
	for (auto _ : state)
	{
		auto start = std::chrono::steady_clock::now();
		body();
		std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
		ratios.record(name, took.count() / itemsPerIteration);
	}
	state.SetItemsProcessed((int64_t) (state.iterations() * itemsPerIteration));
}

lua_State *mathState()
{
	lua_State *L = luax_newstate();
	luax_insistpinnedthread(L);
	lua_pushcfunction(L, luaopen_dido_math);
	lua_call(L, 0, 1);
	lua_setglobal(L, "m");
	const std::string &s = sample();
	lua_pushlstring(L, s.data(), s.size());
	lua_setglobal(L, "data");
	return L;
}

int loadChunk(lua_State *L, const std::string &code)
{
	if (luaL_loadstring(L, code.c_str()) != 0)
	{
		fprintf(stderr, "%s\n", lua_tostring(L, -1));
		abort();
	}
	return luaL_ref(L, LUA_REGISTRYINDEX);
}

void call(lua_State *L, int ref)
{
	lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
	if (lua_pcall(L, 0, 0, 0) != 0)
	{
		fprintf(stderr, "%s\n", lua_tostring(L, -1));
		abort();
	}
}

struct Codec
{
	const char *name;
	const char *format;
	int level;
};

const Codec CODECS[] = {
	{"lz4", "lz4", -1},
	{"lz4 hc", "lz4", 9},
	{"zlib", "zlib", 6},
	{"gzip", "gzip", 6},
};

void BM_LuaCompress(benchmark::State &state)
{
	const Codec &c = CODECS[state.range(0)];
	lua_State *L = mathState();
	int ref = loadChunk(L, "local c = m.compress(data, '" + std::string(c.format) + "', " + std::to_string(c.level) + ")");
	std::string name = std::string("compress ") + c.name + " (lua)";
	timed(state, name.c_str(), (double) DATA_SIZE, [&] { call(L, ref); });
	state.SetLabel(c.name);
	lua_close(L);
}
BENCHMARK(BM_LuaCompress)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

std::string compressC(const Codec &c, const std::string &s)
{
	std::string out;
	if (strcmp(c.format, "lz4") == 0)
	{
		out.resize((size_t) LZ4_compressBound((int) s.size()));
		int n = c.level > 8 ? LZ4_compress_HC(s.data(), &out[0], (int) s.size(), (int) out.size(), 0)
			: LZ4_compress_default(s.data(), &out[0], (int) s.size(), (int) out.size());
		out.resize((size_t) n);
		return out;
	}
	z_stream z;
	memset(&z, 0, sizeof(z));
	deflateInit2(&z, c.level, Z_DEFLATED, strcmp(c.format, "gzip") == 0 ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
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

void BM_CCompress(benchmark::State &state)
{
	const Codec &c = CODECS[state.range(0)];
	const std::string &s = sample();
	std::string name = std::string("compress ") + c.name + " (c)";
	timed(state, name.c_str(), (double) DATA_SIZE, [&] { benchmark::DoNotOptimize(compressC(c, s)); });
	state.SetLabel(c.name);
}
BENCHMARK(BM_CCompress)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_LuaDecompress(benchmark::State &state)
{
	const Codec &c = CODECS[state.range(0) == 1 ? 0 : state.range(0)];
	bool fromString = state.range(1) != 0;
	lua_State *L = mathState();
	call(L, loadChunk(L, "packed = m.compress(data, '" + std::string(c.format) + "') packedstring = packed:getString()"));
	int ref = loadChunk(L, fromString ? "local s = m.decompress(packedstring, '" + std::string(c.format) + "')" : "local s = m.decompress(packed)");
	std::string name = std::string("decompress ") + c.name + (fromString ? " string" : "") + " (lua)";
	timed(state, name.c_str(), (double) DATA_SIZE, [&] { call(L, ref); });
	state.SetLabel(name);
	lua_close(L);
}
BENCHMARK(BM_LuaDecompress)->Args({0, 0})->Args({0, 1})->Args({2, 0})->Args({2, 1})->Args({3, 0})->Unit(benchmark::kMillisecond);

void BM_CDecompress(benchmark::State &state)
{
	const Codec &c = CODECS[state.range(0)];
	const std::string &s = sample();
	std::string packed = compressC(c, s);
	std::string name = std::string("decompress ") + c.name + " (c)";
	std::string out(s.size(), '\0');
	timed(state, name.c_str(), (double) DATA_SIZE, [&] {
		if (strcmp(c.format, "lz4") == 0)
			benchmark::DoNotOptimize(LZ4_decompress_safe(packed.data(), &out[0], (int) packed.size(), (int) out.size()));
		else
		{
			z_stream z;
			memset(&z, 0, sizeof(z));
			inflateInit2(&z, 47);
			z.next_in = (Bytef *) packed.data();
			z.avail_in = (uInt) packed.size();
			z.next_out = (Bytef *) &out[0];
			z.avail_out = (uInt) out.size();
			benchmark::DoNotOptimize(inflate(&z, Z_FINISH));
			inflateEnd(&z);
		}
	});
	state.SetLabel(c.name);
}
BENCHMARK(BM_CDecompress)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

const int DRAWS = 1000000;

void BM_LuaRandom(benchmark::State &state)
{
	const char *codes[] = {
		"local r = m.newRandomGenerator(7) for i = 1, 1000000 do r:random() end",
		"local random = m.random for i = 1, 1000000 do random() end",
		"local r = m.newRandomGenerator(7) for i = 1, 1000000 do r:random(1, 6) end",
	};
	const char *names[] = {"rng:random() (lua)", "dido.math.random() (lua)", "rng:random(1, 6) (lua)"};
	lua_State *L = mathState();
	int ref = loadChunk(L, codes[state.range(0)]);
	timed(state, names[state.range(0)], DRAWS, [&] { call(L, ref); });
	state.SetLabel(names[state.range(0)]);
	lua_close(L);
}
BENCHMARK(BM_LuaRandom)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_CRandom(benchmark::State &state)
{
	math::RandomGenerator rng;
	timed(state, "random() (c)", DRAWS, [&] {
		double sum = 0;
		for (int i = 0; i < DRAWS; i++)
			sum += rng.random();
		benchmark::DoNotOptimize(sum);
	});
}
BENCHMARK(BM_CRandom)->Unit(benchmark::kMillisecond);

} // anonymous
