// Glyphs per second for printable ASCII from the built-in font at 12 and 48
// px, normal and mono hinting: through getGlyphData from Lua and from C++,
// against a bare FT_Load_Char(..., FT_LOAD_RENDER) loop on the same face.
// The ratios (engine time / baseline time) print at the end.
#include "common/runtime.h"
#include "modules/font/Font.h"
#include "modules/font/wrap_Font.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

using namespace dido;

namespace
{

const int FIRST = 32, LAST = 126;
const int GLYPHS = LAST - FIRST + 1;

struct Ratios
{
	std::map<std::string, double> best;

	void record(const std::string &name, double seconds)
	{
		auto it = best.find(name);
		if (it == best.end() || seconds < it->second)
			best[name] = seconds;
	}

	~Ratios()
	{
		printf("\n%-26s %14s %14s %14s %10s %10s\n", "case", "C glyphs/s", "C++ glyphs/s", "Lua glyphs/s", "C++/C", "Lua/C");
		for (int size : {12, 48})
			for (const char *hinting : {"normal", "mono"})
			{
				std::string key = std::to_string(size) + " px " + hinting;
				auto c = best.find("c " + key), cpp = best.find("c++ " + key), lua = best.find("lua " + key);
				if (c == best.end() || cpp == best.end() || lua == best.end())
					continue;
				printf("%-26s %14.0f %14.0f %14.0f %9.2fx %9.2fx\n", key.c_str(), GLYPHS / c->second,
					GLYPHS / cpp->second, GLYPHS / lua->second, cpp->second / c->second, lua->second / c->second);
			}
	}
};

Ratios ratios;

std::string key(benchmark::State &state)
{
	return std::to_string(state.range(0)) + " px " + (state.range(1) ? "mono" : "normal");
}

font::Font &module()
{
	static font::Font *m = font::Font::create();
	return *m;
}

// A bare FreeType face on the same bytes, as a C program would drive it.
struct BareFace
{
	FT_Library library = nullptr;
	FT_Face face = nullptr;
	FT_Int32 flags = 0;

	BareFace(int size, bool mono)
	{
		FT_Init_FreeType(&library);
		FT_New_Memory_Face(library, font::Vera_ttf, (FT_Long) font::Vera_ttf_size, 0, &face);
		FT_Set_Pixel_Sizes(face, (FT_UInt) size, (FT_UInt) size);
		flags = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT);
	}

	~BareFace()
	{
		FT_Done_Face(face);
		FT_Done_FreeType(library);
	}

	void run()
	{
		for (int c = FIRST; c <= LAST; c++)
		{
			if (FT_Load_Char(face, (FT_ULong) c, flags) != 0)
				abort();
			benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
		}
	}
};

// A Lua state with dido.font open and a loop over the glyphs of one rasterizer.
struct LuaLoop
{
	lua_State *L;
	int loop;

	LuaLoop(int size, bool mono)
	{
		L = luax_newstate();
		luax_insistpinnedthread(L);
		lua_pushcfunction(L, luaopen_dido_font);
		lua_call(L, 0, 1);
		lua_setglobal(L, "font");
		std::string code = "local r = font.newTrueTypeRasterizer(" + std::to_string(size) + ", '" +
			(mono ? "mono" : "normal") + "')\n"
			"return function() for c = 32, 126 do r:getGlyphData(c) end end";
		if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
			abort();
		loop = luaL_ref(L, LUA_REGISTRYINDEX);
	}

	~LuaLoop() { lua_close(L); }

	void run()
	{
		lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
		lua_call(L, 0, 0);
	}
};

template <typename F>
double seconds(F body)
{
	auto start = std::chrono::steady_clock::now();
	body();
	std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
	return took.count();
}

// The three ways take turns within each iteration, so a busy machine slows
// them alike; the fastest batch of each counts.
void BM_Glyphs(benchmark::State &state)
{
	const int size = (int) state.range(0);
	const bool mono = state.range(1) != 0;
	auto hinting = mono ? font::TrueTypeRasterizer::HINTING_MONO : font::TrueTypeRasterizer::HINTING_NORMAL;

	BareFace bare(size, mono);
	font::Rasterizer *r = module().newTrueTypeRasterizer(size, hinting);
	LuaLoop lua(size, mono);
	const std::string k = key(state);

	for (auto _ : state)
	{
		ratios.record("c " + k, seconds([&]() { bare.run(); }));
		ratios.record("c++ " + k, seconds([&]() {
			for (int c = FIRST; c <= LAST; c++)
			{
				font::GlyphData *g = r->getGlyphData((uint32_t) c);
				benchmark::DoNotOptimize(g->getData());
				g->release();
			}
		}));
		ratios.record("lua " + k, seconds([&]() { lua.run(); }));
	}
	state.SetItemsProcessed(state.iterations() * GLYPHS * 3);
	r->release();
}

} // anonymous

BENCHMARK(BM_Glyphs)->ArgsProduct({{12, 48}, {0, 1}})->UseRealTime();
