// Glyphs for printable ASCII from the built-in font at 12 and 48 px, normal
// and mono hinting, through getGlyphData from Lua and from C++, each against
// a bare FreeType face on the same bytes doing what a C program must to hand
// a glyph on: FT_Load_Char(..., FT_LOAD_RENDER), then the bitmap copied out
// as luminance-alpha pixels with its metrics into one heap block (held from
// Lua by a userdata with a metatable and a finalizer that frees it). Both sides' glyphs are
// compared byte for byte. All in memory on one thread: CPU time.
#include "common/runtime.h"
#include "modules/font/Font.h"
#include "modules/font/GlyphData.h"
#include "modules/font/wrap_Font.h"
#include "compare.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

// A rendered glyph as the raw side hands it on: metrics, then the pixels.
struct BareGlyph
{
	int width, height, advance, bearingX, bearingY;
	uint8_t *pixels() { return (uint8_t *) (this + 1); }
	size_t size() const { return (size_t) width * height * 2; }
};

// The fingerprint both sides' glyphs are compared by.
struct Digest
{
	uint64_t hash = 1469598103934665603ull;
	int glyphs = 0;

	void add(const void *p, size_t n)
	{
		for (size_t i = 0; i < n; i++)
			hash = (hash ^ ((const uint8_t *) p)[i]) * 1099511628211ull;
	}

	void add(int width, int height, int advance, int bx, int by, const void *pixels)
	{
		int m[5] = {width, height, advance, bx, by};
		add(m, sizeof(m));
		add(pixels, (size_t) width * height * 2);
		glyphs++;
	}

	std::string text() const { return std::to_string(glyphs) + " glyphs, " + std::to_string(hash); }
};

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

	// Renders c and reports its size in luminance-alpha bytes.
	size_t render(int c)
	{
		if (FT_Load_Char(face, (FT_ULong) c, flags) != 0)
			throw bench::Failure("FT_Load_Char failed");
		return (size_t) face->glyph->bitmap.width * face->glyph->bitmap.rows * 2;
	}

	// The rendered glyph into g (room for its pixels after it).
	void copy(BareGlyph *g)
	{
		const FT_GlyphSlot slot = face->glyph;
		const FT_Bitmap &b = slot->bitmap;
		*g = BareGlyph{(int) b.width, (int) b.rows, (int) (slot->advance.x >> 6), slot->bitmap_left, slot->bitmap_top};
		const uint8_t *row = b.buffer;
		if (b.pitch < 0)
			row -= (ptrdiff_t) b.pitch * (ptrdiff_t) (b.rows - 1);
		uint8_t *dst = g->pixels();
		for (unsigned y = 0; y < b.rows; y++, row += b.pitch)
		{
			for (unsigned x = 0; x < b.width; x++)
			{
				*dst++ = 255;
				*dst++ = b.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] << (x & 7)) & 0x80 ? 255 : 0) : row[x];
			}
		}
	}
};

// From Lua the raw glyph is a heap block (metrics, then pixels) held by a
// userdata whose finalizer frees it, as a C binding hands its objects on.
int bare_GlyphData_gc(lua_State *L)
{
	BareGlyph **p = (BareGlyph **) lua_touserdata(L, 1);
	free(*p);
	*p = nullptr;
	return 0;
}

int bare_getGlyphData(lua_State *L)
{
	BareFace *face = *(BareFace **) lua_touserdata(L, 1);
	size_t size = face->render((int) luaL_checknumber(L, 2));
	BareGlyph **p = (BareGlyph **) lua_newuserdata(L, sizeof(BareGlyph *));
	*p = nullptr;
	luaL_getmetatable(L, "bare.GlyphData");
	lua_setmetatable(L, -2);
	*p = (BareGlyph *) malloc(sizeof(BareGlyph) + size);
	if (*p == nullptr)
		return luaL_error(L, "out of memory");
	face->copy(*p);
	return 1;
}

// A Lua state with dido.font open and a loop over the glyphs of one
// rasterizer (or of a bare face with the same method), kept in `glyphs`.
struct LuaLoop
{
	lua_State *L;
	int loop;

	LuaLoop(int size, bool mono, BareFace *bare)
	{
		L = luax_newstate();
		luax_insistpinnedthread(L);
		lua_pushcfunction(L, luaopen_dido_font);
		lua_call(L, 0, 1);
		lua_setglobal(L, "font");
		std::string make = "font.newTrueTypeRasterizer(" + std::to_string(size) + ", '" + (mono ? "mono" : "normal") + "')";
		if (bare != nullptr)
		{
			luaL_newmetatable(L, "bare.GlyphData");
			lua_pushcfunction(L, bare_GlyphData_gc);
			lua_setfield(L, -2, "__gc");
			lua_pop(L, 1);
			*(BareFace **) lua_newuserdata(L, sizeof(BareFace *)) = bare;
			luaL_newmetatable(L, "bare.Face");
			lua_pushvalue(L, -1);
			lua_setfield(L, -2, "__index");
			lua_pushcfunction(L, bare_getGlyphData);
			lua_setfield(L, -2, "getGlyphData");
			lua_setmetatable(L, -2);
			lua_setglobal(L, "bare");
			make = "bare";
		}
		std::string code = "local r = " + make + "\n"
			"glyphs = {}\n"
			"return function() local g = glyphs for c = 32, 126 do g[c] = r:getGlyphData(c) end end";
		if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
			throw bench::Failure(lua_tostring(L, -1));
		loop = luaL_ref(L, LUA_REGISTRYINDEX);
	}

	~LuaLoop() { lua_close(L); }

	void run()
	{
		lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
		if (lua_pcall(L, 0, 0, 0) != 0)
			throw bench::Failure(lua_tostring(L, -1));
	}

	// The glyphs of the last run.
	std::string digest()
	{
		Digest d;
		lua_getglobal(L, "glyphs");
		for (int c = FIRST; c <= LAST; c++)
		{
			lua_rawgeti(L, -1, c);
			if (auto *g = luax_totype<font::GlyphData>(L, -1, TYPE_GLYPH_DATA))
				d.add(g->getWidth(), g->getHeight(), g->getAdvance(), g->getBearingX(), g->getBearingY(), g->getData());
			else if (auto *p = (BareGlyph **) luaL_testudata(L, -1, "bare.GlyphData"))
				d.add((*p)->width, (*p)->height, (*p)->advance, (*p)->bearingX, (*p)->bearingY, (*p)->pixels());
			lua_pop(L, 1);
		}
		lua_pop(L, 1);
		return d.text();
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
	BareFace face(size, mono);
	LuaLoop lua(size, mono, nullptr), bare(size, mono, &face);
	bench::compare(state, figure("Lua", state),
		[&] { return bench::cpuTimeOf([&] { for (int i = 0; i < PASSES; i++) lua.run(); }); },
		[&] { return bench::cpuTimeOf([&] { for (int i = 0; i < PASSES; i++) bare.run(); }); },
		[&] { return bench::same("glyphs", lua.digest(), bare.digest()); });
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
	// The last pass's glyphs are kept until the timing ends, on both sides,
	// to be compared.
	std::string engineGlyphs, rawGlyphs;
	std::vector<font::GlyphData *> kept(GLYPHS);
	std::vector<BareGlyph *> keptBare(GLYPHS);
	auto glyphs = [&] {
		double t = bench::cpuTimeOf([&] {
			for (int i = 0; i < PASSES; i++)
				for (int c = FIRST; c <= LAST; c++)
				{
					font::GlyphData *g = r->getGlyphData((uint32_t) c);
					if (i == PASSES - 1)
						kept[c - FIRST] = g;
					else
						g->release();
				}
		});
		Digest d;
		for (font::GlyphData *g : kept)
		{
			d.add(g->getWidth(), g->getHeight(), g->getAdvance(), g->getBearingX(), g->getBearingY(), g->getData());
			g->release();
		}
		engineGlyphs = d.text();
		return t;
	};
	auto raw = [&] {
		double t = bench::cpuTimeOf([&] {
			for (int i = 0; i < PASSES; i++)
				for (int c = FIRST; c <= LAST; c++)
				{
					BareGlyph *g = (BareGlyph *) malloc(sizeof(BareGlyph) + bare.render(c));
					bare.copy(g);
					if (i == PASSES - 1)
						keptBare[c - FIRST] = g;
					else
						free(g);
				}
		});
		Digest d;
		for (BareGlyph *g : keptBare)
		{
			d.add(g->width, g->height, g->advance, g->bearingX, g->bearingY, g->pixels());
			free(g);
		}
		rawGlyphs = d.text();
		return t;
	};
	bench::compare(state, figure("C++", state), glyphs, raw, [&] { return bench::same("glyphs", engineGlyphs, rawGlyphs); });
	r->release();
}
DIDO_FIGURE(BM_GlyphsCpp)->ArgsProduct({{12, 48}, {0, 1}});

} // anonymous
