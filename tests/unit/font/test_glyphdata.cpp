// Glyph containers and the UTF-8 paths every rasterizer shares.
#include "font_fixture.h"
#include "modules/font/GlyphData.h"
#include "modules/font/Rasterizer.h"

#include <cstring>
#include <set>

using namespace dido;
using namespace dido::font;
using namespace font_test;

namespace
{

// Answers for a fixed set of code points; every glyph is empty.
class SetRasterizer : public Rasterizer
{
public:
	explicit SetRasterizer(std::set<uint32_t> glyphs) : glyphs(std::move(glyphs)) {}
	int getLineHeight() const override { return 0; }
	using Rasterizer::getGlyphData;
	// Gives an empty glyph for any code point, even one outside the set, and the caller owns it.
	// The using declaration above keeps the base class's string overload visible, which this
	// override would otherwise hide.
	GlyphData *getGlyphData(uint32_t glyph) const override
	{
		return new GlyphData(glyph, GlyphMetrics{0, 0, 0, 0, 0}, GlyphData::FORMAT_RGBA);
	}
	int getGlyphCount() const override { return (int) glyphs.size(); }
	bool hasGlyph(uint32_t glyph) const override { return glyphs.count(glyph) != 0; }

private:
	std::set<uint32_t> glyphs;
};

} // anonymous

// A 3 x 2 glyph takes 6 pixels: 24 bytes at four per pixel, 12 at two. A zero or negative side
// gives size 0 and a null pointer.
TEST(GlyphData, SizesAndPixelAddresses)
{
	struct Case
	{
		int w, h;
		GlyphData::Format format;
		size_t size;
		bool pixels;
	} cases[] = {
		{3, 2, GlyphData::FORMAT_RGBA, 24, true},
		{3, 2, GlyphData::FORMAT_LUMINANCE_ALPHA, 12, true},
		{0, 10, GlyphData::FORMAT_LUMINANCE_ALPHA, 0, false},
		{5, 0, GlyphData::FORMAT_RGBA, 0, false},
		{-4, 3, GlyphData::FORMAT_RGBA, 0, false},
	};
	for (const Case &c : cases)
	{
		// Made by a rasterizer (pixels after the object) and by hand.
		for (bool created : {true, false})
		{
			// The height comes before the width in the metrics.
			GlyphMetrics m{c.h, c.w, 0, 0, 0};
			auto g = adopt(created ? GlyphData::create(65, m, c.format) : new GlyphData(65, m, c.format));
			EXPECT_EQ(g->getSize(), c.size) << c.w << "x" << c.h;
			EXPECT_EQ(g->getData() != nullptr, c.pixels) << c.w << "x" << c.h;
			if (c.pixels)
			{
				uint8_t *base = (uint8_t *) g->getData();
				// In a glyph 3 wide, pixel (2, 1) has index 1 * 3 + 2 = 5, so it starts at byte 20
				// in RGBA.
				EXPECT_EQ((uint8_t *) g->getData(2, 1), base + g->getPixelSize() * (1 * c.w + 2));
				memset(base, 0xab, g->getSize());
				if (created)
				{
					EXPECT_EQ(base, (uint8_t *) g.get() + sizeof(GlyphData));
				}
			}
		}
	}
}

// The maximum x is -1 + 5 = 4. The minimum y is the height less the vertical bearing, 10 - 8 = 2.
TEST(GlyphData, BoundingBoxKeepsItsMinYRule)
{
	auto g = adopt(new GlyphData(65, GlyphMetrics{10, 5, 6, -1, 8}, GlyphData::FORMAT_RGBA));
	EXPECT_EQ(g->getMinX(), -1);
	EXPECT_EQ(g->getMaxX(), 4);
	EXPECT_EQ(g->getMinY(), 2);
	EXPECT_EQ(g->getMaxY(), 8);
}

// Covers encodings of one to four bytes. The surrogate 0xD800 and 0x110000, one past the last code
// point, are refused, and the text then stays empty.
TEST(GlyphData, GlyphStringEncodesOrRefuses)
{
	struct Case
	{
		uint32_t glyph;
		std::string text;
		std::string error;
	} cases[] = {
		{0x41, "A", ""},
		{0xE9, "\xC3\xA9", ""},
		{0x20AC, "\xE2\x82\xAC", ""},
		{0x1F600, "\xF0\x9F\x98\x80", ""},
		{0xD800, "", "UTF-8 decoding error: Invalid code point"},
		{0x110000, "", "UTF-8 decoding error: Invalid code point"},
	};
	for (const Case &c : cases)
	{
		auto g = adopt(new GlyphData(c.glyph, GlyphMetrics{0, 0, 0, 0, 0}, GlyphData::FORMAT_RGBA));
		std::string text;
		EXPECT_EQ(thrown([&]() { text = g->getGlyphString(); }), c.error) << std::hex << c.glyph;
		EXPECT_EQ(text, c.text) << std::hex << c.glyph;
	}
}

// Malformed input throws only if decoding reaches it. The table includes a cut-off sequence, an
// encoded surrogate and the overlong form C0 AF. An empty text has no glyphs and gives false
// without an error.
TEST(Rasterizer, TextLookupsDecodeCheckedUTF8)
{
	SetRasterizer r({'a', 'b', 0xE9});

	struct Case
	{
		std::string text;
		bool has;
		std::string error;
	} cases[] = {
		{"ab", true, ""},
		{"a\xC3\xA9", true, ""},
		{"", false, ""},
		{"ac", false, ""},
		// The test stops at the first missing glyph, before the bad byte.
		{"c\x80", false, ""},
		{"a\x80", false, "UTF-8 decoding error: Invalid UTF-8"},
		{"a\xC3", false, "UTF-8 decoding error: Not enough space"},
		{"\xED\xA0\x80", false, "UTF-8 decoding error: Invalid code point"},
		{"\xC0\xAF", false, "UTF-8 decoding error: Invalid UTF-8"},
	};
	for (const Case &c : cases)
	{
		bool has = false;
		EXPECT_EQ(thrown([&]() { has = r.hasGlyphs(c.text); }), c.error) << c.text;
		EXPECT_EQ(has, c.has) << c.text;
	}

	GlyphData *g = nullptr;
	// Only the first code point is decoded, so the trailing "x" plays no part.
	EXPECT_EQ(thrown([&]() { g = r.getGlyphData(std::string("\xC3\xA9x")); }), "");
	ASSERT_NE(g, nullptr);
	EXPECT_EQ(g->getGlyph(), 0xE9u);
	g->release();
	// Unlike hasGlyphs(), this lookup needs at least one character, so an empty string throws.
	EXPECT_EQ(thrown([&]() { r.getGlyphData(std::string()); }), "UTF-8 decoding error: Not enough space");
	EXPECT_EQ(thrown([&]() { r.getGlyphData(std::string("\xE2\x82")); }), "UTF-8 decoding error: Not enough space");
}
