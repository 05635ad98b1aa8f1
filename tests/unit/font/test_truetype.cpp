// TrueType rasterizers over FreeType: the built-in font and a file's bytes.
// Pixels depend on FreeType's build, so the checks are properties, not bitmaps.
#include "font_fixture.h"
#include "modules/font/freetype/TrueTypeRasterizer.h"

#include <atomic>
#include <set>
#include <thread>

using namespace dido;
using namespace dido::font;
using namespace font_test;

namespace
{

StrongRef<Rasterizer> builtIn(int size, TrueTypeRasterizer::Hinting hinting = TrueTypeRasterizer::HINTING_NORMAL)
{
	return adopt(module().newTrueTypeRasterizer(size, hinting));
}

// Collects the distinct alpha values of a glyph of two bytes per pixel, luminance first, and
// checks on the way that luminance is full everywhere. The step of 2 fits only
// FORMAT_LUMINANCE_ALPHA. A glyph without pixels gives an empty set.
std::set<int> alphas(GlyphData *g)
{
	std::set<int> seen;
	const uint8_t *p = (const uint8_t *) g->getData();
	for (size_t i = 0; i < g->getSize(); i += 2)
	{
		EXPECT_EQ(p[i], 255) << "luminance at byte " << i;
		seen.insert(p[i + 1]);
	}
	return seen;
}

} // anonymous

TEST(TrueType, BuiltInFontAsAGameMeetsIt)
{
	DefaultFontData data;
	EXPECT_EQ(data.getSize(), 65932u);
	EXPECT_EQ(memcmp(data.getData(), "\x00\x01\x00\x00", 4), 0) << "a TrueType header";

	auto r = builtIn(12);
	EXPECT_EQ(r->getGlyphCount(), 268);
	EXPECT_TRUE(r->hasGlyph('A'));
	EXPECT_TRUE(r->hasGlyph(0x20AC));
	EXPECT_FALSE(r->hasGlyph(0x4E2D));
	EXPECT_GT(r->getAscent(), 0);
	EXPECT_LT(r->getDescent(), 0);
	// The cast truncates, so a height of 15 would give 18 from 18.75.
	EXPECT_EQ(r->getLineHeight(), (int) (r->getHeight() * 1.25));

	auto a = adopt(r->getGlyphData('A'));
	EXPECT_EQ(a->getFormat(), GlyphData::FORMAT_LUMINANCE_ALPHA);
	EXPECT_GT(a->getWidth(), 0);
	EXPECT_GT(a->getHeight(), 0);
	EXPECT_GT(a->getAdvance(), 0);
	EXPECT_EQ(a->getSize(), (size_t) a->getWidth() * a->getHeight() * 2);
	// More than two distinct values means that some alpha lies strictly between 0 and 255.
	EXPECT_GT(alphas(a.get()).size(), 2u) << "anti-aliased edges";

	// A space has nothing to draw but still moves the pen, so only its advance is positive.
	auto space = adopt(r->getGlyphData(' '));
	EXPECT_EQ(space->getWidth(), 0);
	EXPECT_EQ(space->getHeight(), 0);
	EXPECT_EQ(space->getData(), nullptr);
	EXPECT_GT(space->getAdvance(), 0);
	EXPECT_EQ(space->getFormat(), GlyphData::FORMAT_LUMINANCE_ALPHA);

	// A code point the face lacks draws its missing-glyph shape.
	auto missing = adopt(r->getGlyphData(0x4E2D));
	// hasGlyph being false doesn't make getGlyphData fail, and the glyph keeps the code point that
	// was asked for rather than that of the replacement shape.
	EXPECT_GT(missing->getWidth(), 0);
	EXPECT_EQ(missing->getGlyph(), 0x4E2Du);
}

TEST(TrueType, EveryHintingRenders)
{
	for (auto hinting : {TrueTypeRasterizer::HINTING_NORMAL, TrueTypeRasterizer::HINTING_LIGHT,
	                     TrueTypeRasterizer::HINTING_MONO, TrueTypeRasterizer::HINTING_NONE})
	{
		auto r = builtIn(48, hinting);
		auto g = adopt(r->getGlyphData('g'));
		std::set<int> seen = alphas(g.get());
		// Mono rendering has only fully clear and fully opaque pixels, while the other three modes
		// must produce values in between.
		if (hinting == TrueTypeRasterizer::HINTING_MONO)
			EXPECT_EQ(seen, (std::set<int>{0, 255}));
		else
			EXPECT_GT(seen.size(), 2u) << "hinting " << hinting;
		// The bearing measures from the baseline up to the top row. A height greater than that
		// leaves rows under the baseline, as the tail of g needs.
		EXPECT_LT(g->getBearingY(), g->getHeight()) << "the descender reaches below the baseline";
	}
}

TEST(TrueType, KerningPairs)
{
	auto r = builtIn(48);
	EXPECT_LT(r->getKerning('A', 'V'), 0.0f);
	EXPECT_LT(r->getKerning('V', 'A'), 0.0f);

	std::string bytes = monoFontBytes();
	auto fd = fileData(bytes, "VeraMono.ttf");
	auto noKerning = adopt(module().newTrueTypeRasterizer(fd.get(), 48, TrueTypeRasterizer::HINTING_NORMAL));
	// These pairs are typical candidates for kerning, so a zero for each shows that this font
	// yields no adjustment rather than that an unlucky pair was picked.
	for (auto pair : {std::make_pair('A', 'V'), std::make_pair('T', 'o'), std::make_pair('V', 'A')})
		EXPECT_EQ(noKerning->getKerning(pair.first, pair.second), 0.0f);
}

TEST(TrueType, RefusalsCarryTheirMessages)
{
	// Zero and a negative size are both refused, and the message repeats the size as it was
	// passed.
	for (int size : {0, -5})
		EXPECT_EQ(thrown([&]() { module().newTrueTypeRasterizer(size, TrueTypeRasterizer::HINTING_NORMAL); }),
			"Invalid TrueType font size: " + std::to_string(size));

	std::string junk(4096, '\0');
	// A fixed sequence starting 0, 138, 25, 163, so the file has no font signature and is the same
	// on each run.
	for (size_t i = 0; i < junk.size(); i++)
		junk[i] = (char) (i * 7919 % 251);
	auto fd = fileData(junk, "junk.ttf");
	EXPECT_EQ(thrown([&]() { module().newTrueTypeRasterizer(fd.get(), 12, TrueTypeRasterizer::HINTING_NORMAL); }),
		"TrueType Font loading error: FT_New_Face failed: 0x2 (problem with font file?)");
	// The detecting entry point reports the file's name, whereas asking for TrueType directly
	// passes on FreeType's error code.
	EXPECT_EQ(thrown([&]() { module().newRasterizer(fd.get()); }), "Invalid font file: junk.ttf");

	auto empty = fileData("", "empty.fnt");
	EXPECT_EQ(thrown([&]() { module().newRasterizer(empty.get()); }), "Invalid font file: empty.fnt");
	auto fourBytes = fileData("info", "short.fnt");
	EXPECT_EQ(thrown([&]() { module().newRasterizer(fourBytes.get()); }), "Invalid font file: short.fnt");
}

TEST(TrueType, DetectionOpensFontFilesAtTwelvePixels)
{
	auto fd = fileData(monoFontBytes(), "fonts/VeraMono.ttf");
	auto r = adopt(module().newRasterizer(fd.get()));
	// Opening the same bytes with an explicit size of 12 and normal hinting gives the reference,
	// so the metrics needn't be written down as numbers here.
	auto same = adopt(module().newTrueTypeRasterizer(fd.get(), 12, TrueTypeRasterizer::HINTING_NORMAL));
	EXPECT_EQ(r->getGlyphCount(), 269);
	EXPECT_EQ(r->getHeight(), same->getHeight());
	EXPECT_EQ(r->getAdvance(), same->getAdvance());
}

// The library goes with its last user: a rasterizer may outlive the module
// that made it (graphics keeps fonts across Lua states).
TEST(TrueType, RasterizerOutlivesItsModule)
{
	// This module is created by hand instead of through module() so that the test decides when its
	// reference goes.
	Font *m = new freetype::Font();
	Rasterizer *r = m->newTrueTypeRasterizer(24, TrueTypeRasterizer::HINTING_NORMAL);
	m->release();

	// Rendering after the module's release needs a live FreeType library, so the rasterizer must
	// keep it alive by itself.
	GlyphData *g = r->getGlyphData('Q');
	EXPECT_GT(g->getWidth(), 0);
	g->release();
	r->release();
}

// Faces made and dropped from several threads on one library at once. Unguarded,
// FreeType's face lists lose entries, which the leak check at exit reports.
TEST(TrueType, FacesFromManyThreads)
{
	std::string bytes = monoFontBytes();
	std::atomic<int> failures{0};
	std::vector<std::thread> threads;
	for (int t = 0; t < 16; t++)
	{
		// t is captured by value because the loop changes it while threads start. The rest is
		// captured by reference and stays valid because the threads are joined before the function
		// ends.
		threads.emplace_back([&, t]() {
			for (int i = 0; i < 300; i++)
			{
				// An exception leaving a thread's function would end the whole process, so it is
				// turned into a counted failure.
				try
				{
					auto fd = fileData(bytes, "VeraMono.ttf");
					auto r = adopt(module().newRasterizer(fd.get()));
					// Each thread draws its own letter, from A for thread 0 to P for thread 15.
					auto g = adopt(r->getGlyphData((uint32_t) ('A' + t)));
					if (g->getWidth() <= 0)
						failures++;
				}
				catch (const std::exception &)
				{
					failures++;
				}
			}
		});
	}
	for (auto &th : threads)
		th.join();
	EXPECT_EQ(failures.load(), 0);
}

// Against FreeType's own rendering of the same face: every alpha byte, the
// offsets and the advance (a mono row's bits expand high bit first).
TEST(TrueType, GlyphsAreFreeTypesOwnPixels)
{
	// A second library, separate from the module's, so that loading glyphs here can't disturb the
	// rasterizer's own face.
	FT_Library library;
	ASSERT_EQ(FT_Init_FreeType(&library), 0);
	for (int size : {13, 48})
	{
		for (bool mono : {false, true})
		{
			FT_Face face;
			// FreeType reads from this memory for as long as the face is open and makes no copy of
			// it.
			ASSERT_EQ(FT_New_Memory_Face(library, Vera_ttf, (FT_Long) Vera_ttf_size, 0, &face), 0);
			FT_Set_Pixel_Sizes(face, size, size);
			auto r = builtIn(size, mono ? TrueTypeRasterizer::HINTING_MONO : TrueTypeRasterizer::HINTING_NORMAL);
			for (uint32_t c : {'g', 'W', '@', 'i'})
			{
				ASSERT_EQ(FT_Load_Char(face, c, FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT)), 0);
				// This refers to the face's single glyph slot, which the next FT_Load_Char on the
				// face overwrites, so all comparisons for c must happen within this pass.
				const FT_Bitmap &b = face->glyph->bitmap;
				auto g = adopt(r->getGlyphData(c));
				ASSERT_EQ(g->getWidth(), (int) b.width);
				ASSERT_EQ(g->getHeight(), (int) b.rows);
				EXPECT_EQ(g->getBearingX(), face->glyph->bitmap_left);
				EXPECT_EQ(g->getBearingY(), face->glyph->bitmap_top);
				// FreeType gives the advance in 64ths of a pixel, so 832 becomes 13 after the
				// shift.
				EXPECT_EQ(g->getAdvance(), (int) (face->glyph->advance.x >> 6));
				// Mismatches are counted so that a bad glyph gives one message rather than one for
				// each pixel.
				int wrong = 0;
				for (int y = 0; y < (int) b.rows; y++)
					for (int x = 0; x < (int) b.width; x++)
					{
						// Rows are pitch bytes apart, which can be more than the pixels need, so
						// the width can't be used as the step.
						const uint8_t *row = b.buffer + y * b.pitch;
						// In mono, x = 10 reads byte 1 and shifts by 5, and the bit becomes 0 or
						// 255 to match the glyph's alpha scale.
						int expected = mono ? ((row[x / 8] >> (7 - x % 8)) & 1) * 255 : row[x];
						if (((const uint8_t *) g->getData(x, y))[1] != expected)
							wrong++;
					}
				EXPECT_EQ(wrong, 0) << (char) c << " at " << size << (mono ? " mono" : "");
			}
			// The face has to be closed in each pass, before the library that owns it is shut down
			// below.
			FT_Done_Face(face);
		}
	}
	FT_Done_FreeType(library);
}
