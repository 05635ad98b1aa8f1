// Glyphs for printable ASCII from the built-in font at 12 and 48 px, normal
// and mono hinting, through getGlyphData from Lua and from C++, each against
// a bare FT_Load_Char(..., FT_LOAD_RENDER) loop on its own face over the same
// bytes, in turns. All in memory on one thread: CPU time.
#include "common/runtime.h"
#include "modules/font/Font.h"
#include "modules/font/wrap_Font.h"
#include "compare.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <string>

using namespace dido;

namespace
{

const int FIRST = 32, LAST = 126;
const int GLYPHS = LAST - FIRST + 1;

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

// Passes over the 95 glyphs in one turn.
const int PASSES = 20;

bench::Figure figure(const char *through, benchmark::State &state)
{
	bench::Figure f;
	f.name = std::string("font glyphs from ") + through + ", " + std::to_string(state.range(0)) + " px " +
		(state.range(1) ? "mono" : "normal");
	f.items = GLYPHS * PASSES;
	f.unit = "glyph";
	f.turns = 15;
	return f;
}

// From Lua, as a game asks for glyphs.
void BM_GlyphsLua(benchmark::State &state)
{
	const int size = (int) state.range(0);
	const bool mono = state.range(1) != 0;
	BareFace bare(size, mono);
	LuaLoop lua(size, mono);
	bench::compare(state, figure("Lua", state),
		[&] { return bench::cpuTimeOf([&] { for (int i = 0; i < PASSES; i++) lua.run(); }); },
		[&] { return bench::cpuTimeOf([&] { for (int i = 0; i < PASSES; i++) bare.run(); }); });
}
DIDO_FIGURE(BM_GlyphsLua)->ArgsProduct({{12, 48}, {0, 1}});

// From C++, as the graphics module asks for them.
void BM_GlyphsCpp(benchmark::State &state)
{
	const int size = (int) state.range(0);
	const bool mono = state.range(1) != 0;
	BareFace bare(size, mono);
	font::Rasterizer *r = module().newTrueTypeRasterizer(size,
		mono ? font::TrueTypeRasterizer::HINTING_MONO : font::TrueTypeRasterizer::HINTING_NORMAL);
	auto glyphs = [&] {
		for (int i = 0; i < PASSES; i++)
			for (int c = FIRST; c <= LAST; c++)
			{
				font::GlyphData *g = r->getGlyphData((uint32_t) c);
				benchmark::DoNotOptimize(g->getData());
				g->release();
			}
	};
	bench::compare(state, figure("C++", state), [&] { return bench::cpuTimeOf(glyphs); },
		[&] { return bench::cpuTimeOf([&] { for (int i = 0; i < PASSES; i++) bare.run(); }); });
	r->release();
}
DIDO_FIGURE(BM_GlyphsCpp)->ArgsProduct({{12, 48}, {0, 1}});

} // anonymous
