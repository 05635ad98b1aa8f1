// Text layout numbers over a rasterizer of fixed metrics: every glyph 5x8
// with an advance of 6, and "AV" kerned by -2.
#include "mesa_context.h"
#include "modules/graphics/opengl/Font.h"
#include "modules/graphics/opengl/Text.h"
#include "common/Exception.h"

#include <memory>

using namespace dido;
using namespace dido::graphics;
using namespace dido::graphics::opengl;

namespace
{

// Gives layout code round numbers to work with, so expected positions can be computed by hand and
// don't depend on a real font file.
class FixedRasterizer : public font::Rasterizer
{
public:
	int glyphSize;

	explicit FixedRasterizer(int height = 10, int glyphsize = 5) : glyphSize(glyphsize)
	{
		// The 8 above the baseline and the 2 below it add up to the default height of 10.
		metrics = {6, 8, -2, height};
	}

	int getLineHeight() const override { return metrics.height; }
	int getGlyphCount() const override { return 95; }
	bool hasGlyph(uint32_t glyph) const override { return glyph != 0x263A; }

	// Each call makes a new glyph whose reference passes to the caller. A code point that hasGlyph
	// denies still gets a normal box here.
	font::GlyphData *getGlyphData(uint32_t glyph) const override
	{
		bool blank = glyph == ' ' || glyph == '\t';
		font::GlyphMetrics m = {};
		m.width = blank ? 0 : glyphSize;
		// Multiplying before dividing keeps the integer result exact: 5 gives 8, and 5000 gives
		// 8000.
		m.height = blank ? 0 : glyphSize * 8 / 5;
		m.advance = 6;
		m.bearingX = 0;
		m.bearingY = 8;
		font::GlyphData *g = new font::GlyphData(glyph, m, font::GlyphData::FORMAT_LUMINANCE_ALPHA);
		// Spaces and tabs have no pixels and so no buffer to fill.
		if (g->getData() != nullptr)
			memset(g->getData(), 255, g->getSize());
		return g;
	}

	float getKerning(uint32_t left, uint32_t right) const override
	{
		return left == 'A' && right == 'V' ? -2.0f : 0.0f;
	}
};

// Leaves the colour list empty, which is the form of plain uncoloured text.
Font::ColoredCodepoints cps(const std::string &s)
{
	Font::ColoredCodepoints c;
	Font::getCodepointsFromString(s, c.cps);
	return c;
}

class FontLayout : public MesaContext
{
protected:
	// Font is reference counted, so the pointer gives back its reference through release instead
	// of deleting the object.
	std::unique_ptr<Font, void (*)(Font *)> font{nullptr, [](Font *f) { f->release(); }};

	void SetUp() override
	{
		// The context and the state cache must be ready first, because the font creates its
		// textures through them.
		open(true);
		attachCache();
		FixedRasterizer *r = new FixedRasterizer();
		font.reset(new Font(r, Texture::Filter()));
		// Drops only the local reference; the font holds its own and goes on using the rasterizer.
		r->release();
	}

	void TearDown() override
	{
		// The font goes first, while the context its textures belong to still exists, then the
		// cache, and last the context and window.
		font.reset();
		gl.deInitContext();
		MesaContext::TearDown();
	}
};

} // anonymous

TEST_F(FontLayout, AGameMeasuresAndDrawsALine)
{
	std::vector<Font::GlyphVertex> vertices;
	Font::TextInfo info;
	font->generateVertices(cps("Hi"), vertices, 0, Vector(), &info);
	// Each visible glyph is a quad of four vertices, and the width is two advances of 6.
	EXPECT_EQ(vertices.size(), 8u);
	EXPECT_EQ(info.width, 12);
	EXPECT_EQ(info.height, 10);
}

TEST_F(FontLayout, WidthsKerningAndNewlines)
{
	// Kerning counts towards the width: 6 - 2 + 6 = 10. With several lines the widest one decides,
	// so "AB\nC" is 12.
	EXPECT_EQ(font->getWidth("AV"), 10);
	EXPECT_EQ(font->getWidth("AB\nC"), 12);
	EXPECT_EQ(font->getWidth(""), 0);

	// The V is pulled back by the kerning; the baseline of a 10-pixel font is 8.
	std::vector<Font::GlyphVertex> v;
	font->generateVertices(cps("AV"), v);
	ASSERT_EQ(v.size(), 8u);
	// Vertex 4 opens the second quad, at 6 - 2 = 4. The first quad's top is at the baseline of 8
	// minus the bearing of 8.
	EXPECT_FLOAT_EQ(v[4].x, 4.0f);
	EXPECT_FLOAT_EQ(v[0].y, 0.0f);
	EXPECT_FLOAT_EQ(font->getBaseline(), 8.0f);

	// Across a newline the next glyph is still kerned against the last one.
	v.clear();
	font->generateVertices(cps("A\nV"), v);
	ASSERT_EQ(v.size(), 8u);
	// The newline sets x back to 0, and the kerning of -2 is then applied on the new line.
	EXPECT_FLOAT_EQ(v[4].x, -2.0f);
	EXPECT_FLOAT_EQ(v[4].y, 10.0f);
}

TEST_F(FontLayout, WrappingTable)
{
	struct Case
	{
		const char *text;
		float limit;
		std::vector<std::string> lines;
		std::vector<int> widths;
	};
	// In the first row "aa " comes to 18 and the next letter would make 24, over the limit of 20,
	// so the line breaks after the space. The width then omits that space and is 12. An empty line
	// between two newlines is kept, but a newline at the end opens no further line.
	const Case cases[] = {
		{"aa bb cc", 20, {"aa ", "bb ", "cc"}, {12, 12, 12}},
		{"aa bb", 100, {"aa bb"}, {30}},
		{"abcdef", 20, {"abc", "def"}, {18, 18}},
		{"a\n\nb", 100, {"a", "", "b"}, {6, 0, 6}},
		{"a\n", 100, {"a"}, {6}},
		{"", 100, {}, {}},
		// Trailing spaces stay in the line but not in its width.
		{"ab   ", 100, {"ab   "}, {12}},
		// A character wider than the limit keeps a line of its own.
		{"ab", 0, {"a", "b"}, {6, 6}},
		{"a wide", 4, {"a", " ", "w", "i", "d", "e"}, {6, 0, 6, 6, 6, 6}},
	};
	for (const Case &c : cases)
	{
		std::vector<std::string> lines;
		std::vector<int> widths;
		font->getWrap(std::vector<Font::ColoredString>{{c.text, Color(255, 255, 255, 255)}}, c.limit, lines, &widths);
		EXPECT_EQ(lines, c.lines) << c.text;
		EXPECT_EQ(widths, c.widths) << c.text;
	}
}

TEST_F(FontLayout, AlignmentOffsets)
{
	struct Case
	{
		Font::AlignMode align;
		float firstx;
		float secondx;
	};
	// "a b" is 18 wide in a box of 30.
	const Case cases[] = {
		{Font::ALIGN_LEFT, 0, 12},
		{Font::ALIGN_CENTER, 6, 18},
		{Font::ALIGN_RIGHT, 12, 24},
		{Font::ALIGN_JUSTIFY, 0, 24},
	};
	// The spare room is 30 - 18 = 12. Centring shifts by half of it and right alignment by all of
	// it, while justifying puts it all into the single space, so b moves from 12 to 24.
	for (const Case &c : cases)
	{
		std::vector<Font::GlyphVertex> v;
		Font::TextInfo info;
		font->generateVerticesFormatted(cps("a b"), 30, c.align, v, &info);
		// Only a and b produce quads; the space moves the pen without adding vertices.
		ASSERT_EQ(v.size(), 8u);
		EXPECT_FLOAT_EQ(v[0].x, c.firstx) << c.align;
		EXPECT_FLOAT_EQ(v[4].x, c.secondx) << c.align;
		// The reported width is that of the text itself and stays 18 even when justified to 30.
		EXPECT_EQ(info.width, 18);
		EXPECT_EQ(info.height, 10);
	}
}

TEST_F(FontLayout, LineHeightsOfPrintAndPrintf)
{
	font->setLineHeight(1.25f);
	// print rounds each line advance: 12.5 -> 13; printf floors the running sum.
	std::vector<Font::GlyphVertex> v;
	font->generateVertices(cps("a\nb\nc"), v);
	ASSERT_EQ(v.size(), 12u);
	// The third line starts after two advances: 2 * 13 = 26 when each is rounded, against 2 * 12.5
	// = 25 for the running sum below.
	EXPECT_FLOAT_EQ(v[8].y, 26.0f);
	v.clear();
	font->generateVerticesFormatted(cps("a\nb\nc"), 100, Font::ALIGN_LEFT, v);
	ASSERT_EQ(v.size(), 12u);
	EXPECT_FLOAT_EQ(v[8].y, 25.0f);
}

TEST_F(FontLayout, ColourRunsFollowTheText)
{
	Font::ColoredCodepoints c;
	Font::getCodepointsFromString(std::vector<Font::ColoredString>{{"ab", Color(255, 0, 0, 255)}, {"", Color(1, 1, 1, 1)},
		{"c", Color(0, 255, 0, 128)}}, c);
	// The empty string adds no run, and the index counts code points: the green run starts at 2,
	// after a and b.
	ASSERT_EQ(c.colors.size(), 2u);
	EXPECT_EQ(c.colors[1].index, 2);

	std::vector<Font::GlyphVertex> v;
	font->generateVertices(c, v);
	ASSERT_EQ(v.size(), 12u);
	// Vertex 4 belongs to b, which must still have the first run's red, and vertex 8 to c.
	EXPECT_EQ(v[4].color.r, 255);
	EXPECT_EQ(v[8].color.g, 255);
	EXPECT_EQ(v[8].color.a, 128);

	// One opaque white run is no run at all.
	Font::ColoredCodepoints white;
	Font::getCodepointsFromString(std::vector<Font::ColoredString>{{"ab", Color(255, 255, 255, 255)}}, white);
	EXPECT_TRUE(white.colors.empty());
}

TEST_F(FontLayout, AtlasGrowthMovesEveryGlyphAndHugeGlyphsAreRefused)
{
	// The ID tells holders of built vertices whether their texture coordinates still apply, so it
	// must change when glyphs move.
	uint32_t id = font->getTextureCacheID();
	std::vector<Font::GlyphVertex> v;
	// More distinct glyphs than the first 128x128 texture holds.
	Font::ColoredCodepoints all;
	// The glyphs cover 800 * 5 * 8 = 32000 pixels and the first texture has 16384. The range holds
	// neither space nor tab, so each code point must yield four vertices.
	for (uint32_t i = 0; i < 800; i++)
		all.cps.push_back(0x100 + i);
	font->generateVertices(all, v);
	EXPECT_NE(font->getTextureCacheID(), id);
	// Every glyph of the text is there after the growth.
	EXPECT_EQ(v.size(), all.cps.size() * 4);

	FixedRasterizer *huge = new FixedRasterizer(10, 5000);
	Font *f = new Font(huge, Texture::Filter());
	huge->release();
	std::vector<Font::GlyphVertex> hv;
	try
	{
		// Making the font succeeds; the refusal is expected here, when the glyph is first needed.
		f->generateVertices(cps("A"), hv);
		ADD_FAILURE() << "a glyph larger than any texture was accepted";
	}
	catch (const dido::Exception &e)
	{
		EXPECT_STREQ(e.what(), "Glyph U+0041 (5000x8000 pixels) is too large for the font's textures.");
	}
	f->release();
}

TEST_F(FontLayout, TextEntriesAndTheirSizes)
{
	Text *text = new Text(font.get(), {{"abc", Color(255, 255, 255, 255)}});
	EXPECT_EQ(text->getWidth(), 18);
	// Adding returns the entry's index, which is 1 because the constructor's text is entry 0.
	// Index -1 means the latest entry, and an index out of range measures 0 instead of throwing.
	EXPECT_EQ(text->add({{"ab", Color(255, 255, 255, 255)}}, 0, 0, 0, 1, 1, 0, 0, 0, 0), 1);
	EXPECT_EQ(text->getWidth(-1), 12);
	EXPECT_EQ(text->getWidth(0), 18);
	EXPECT_EQ(text->getWidth(7), 0);
	// Empty text still takes up an index, so later indices stay in step with the calls made.
	EXPECT_EQ(text->addf({{"", Color(255, 255, 255, 255)}}, 10, Font::ALIGN_LEFT, 0, 0, 0, 1, 1, 0, 0, 0, 0), 2);
	EXPECT_EQ(text->getHeight(), 0);
	// Setting replaces all the entries, so the earlier widths of 18 and 12 are gone.
	text->set({{"", Color(255, 255, 255, 255)}});
	EXPECT_EQ(text->getWidth(), 0);
	text->release();
}
