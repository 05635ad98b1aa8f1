// Image fonts: glyph runs in one strip, found by the spacer colour of row 0.
#include "font_fixture.h"
#include "modules/font/ImageRasterizer.h"

using namespace dido;
using namespace dido::font;
using namespace font_test;

namespace
{

// The 255 in the blue channel keeps spacer and glyph pixels apart: glyph pixels carry 9 there, so
// no image position can look like a spacer by accident and split a run.
const image::pixel SPACER = {255, 0, 255, 255};

// Row 0 from a pattern: '.' a spacer column, anything else a glyph column.
// Glyph pixels are (x, y, 9, 255).
StrongRef<image::ImageData> strip(const std::string &pattern, int height = 3)
{
	// Each pixel holds its own coordinates, so a test can read from a glyph which image column and
	// row it was cut from.
	auto img = labelledImage((int) pattern.size(), height, 9);
	for (int x = 0; x < (int) pattern.size(); x++)
		if (pattern[x] == '.')
			img->setPixel(x, 0, SPACER);
	return img;
}

StrongRef<Rasterizer> imageFont(image::ImageData *img, const std::string &glyphs, int spacing = 0)
{
	return adopt(module().newImageRasterizer(img, glyphs, spacing));
}

} // anonymous

TEST(ImageFont, RunsBetweenSpacerColumns)
{
	// Glyph a spans columns 1 to 3 and b spans columns 5 to 6. The spacing of 1 is added to the
	// advance but not to the width, so a is 3 wide and advances 4.
	auto img = strip(".###.##.");
	auto r = imageFont(img.get(), "ab", 1);
	EXPECT_EQ(r->getHeight(), 3);
	EXPECT_EQ(r->getLineHeight(), 3);
	EXPECT_EQ(r->getGlyphCount(), 2);

	auto a = adopt(r->getGlyphData('a'));
	auto b = adopt(r->getGlyphData('b'));
	EXPECT_EQ(a->getFormat(), GlyphData::FORMAT_RGBA);
	EXPECT_EQ(a->getWidth(), 3);
	EXPECT_EQ(a->getAdvance(), 4);
	EXPECT_EQ(b->getWidth(), 2);
	EXPECT_EQ(b->getAdvance(), 3);
	EXPECT_EQ(a->getHeight(), 3);

	// Rows 1 and 2 are plain glyph pixels; row 0 is glyph too.
	const uint8_t *p = (const uint8_t *) b->getData(1, 2);
	// Column 1 of b is image column 5 + 1 = 6, and rows are not shifted.
	EXPECT_EQ(p[0], 6);
	EXPECT_EQ(p[1], 2);
	EXPECT_EQ(p[2], 9);
	p = (const uint8_t *) a->getData(0, 0);
	EXPECT_EQ(p[0], 1);
}

TEST(ImageFont, SpacerPixelsInsideAGlyphTurnTransparent)
{
	// The run covers columns 1 and 2, so image pixel (2, 1) is glyph pixel (1, 1).
	auto img = strip(".##.");
	img->setPixel(2, 1, SPACER);
	auto r = imageFont(img.get(), "x");
	auto g = adopt(r->getGlyphData('x'));
	const uint8_t *p = (const uint8_t *) g->getData(1, 1);
	// Or-ing the four bytes gives 0 only if colour and alpha were both cleared, not alpha alone.
	EXPECT_EQ(p[0] | p[1] | p[2] | p[3], 0);

	// Edits after construction show in later glyphs; the runs stay as scanned.
	img->setPixel(1, 2, image::pixel{1, 2, 3, 4});
	auto again = adopt(r->getGlyphData('x'));
	EXPECT_EQ(memcmp(again->getData(0, 2), "\x01\x02\x03\x04", 4), 0);
	EXPECT_EQ(again->getWidth(), 2);
}

TEST(ImageFont, MoreNamesThanRunsAndOtherShapes)
{
	struct Case
	{
		const char *name;
		std::string pattern;
		std::string glyphs;
		std::vector<std::pair<uint32_t, int>> widths; // code point, width (-1: absent)
	} cases[] = {
		{"more names than runs", ".#.", "abc", {{'a', 1}, {'b', -1}, {'c', -1}}},
		{"a run reaching the right edge", ".#.##", "ab", {{'a', 1}, {'b', 2}}},
		{"first column other rows differ", ".##", "a", {{'a', 2}}},
		{"a name given twice keeps the later run", ".#.##.", "aa", {{'a', 2}}},
		{"an empty glyph list", ".#.", "", {{'a', -1}}},
		{"unicode names", ".#.#.", "\xC3\xA9\xE2\x82\xAC", {{0xE9, 1}, {0x20AC, 1}}},
	};
	// A name without a run still yields a glyph object, with zero width and advance, no data and
	// the strip's height, so callers get something to measure rather than a null.
	for (const Case &c : cases)
	{
		auto img = strip(c.pattern);
		auto r = imageFont(img.get(), c.glyphs);
		EXPECT_EQ(r->getHeight(), 3) << c.name;
		for (auto &w : c.widths)
		{
			EXPECT_EQ(r->hasGlyph(w.first), w.second >= 0) << c.name;
			auto g = adopt(r->getGlyphData(w.first));
			EXPECT_EQ(g->getWidth(), w.second < 0 ? 0 : w.second) << c.name;
			EXPECT_EQ(g->getHeight(), 3) << c.name;
			if (w.second < 0)
			{
				EXPECT_EQ(g->getAdvance(), 0) << c.name;
				EXPECT_EQ(g->getData(), nullptr) << c.name;
			}
		}
	}

	auto img = strip(".#.");
	// The count follows the names given, not the runs found: one run and three names give 3.
	EXPECT_EQ(imageFont(img.get(), "abc")->getGlyphCount(), 3);
	// The byte 0xFF can't occur in UTF-8, so the names fail to decode and no rasterizer is made.
	EXPECT_EQ(thrown([&]() { imageFont(img.get(), "a\xFF"); }), "UTF-8 decoding error: Invalid UTF-8");
}
