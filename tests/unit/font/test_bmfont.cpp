// BMFont descriptors are outside input: each case either loads with the
// values it names or fails with its own message, never touching memory
// outside the page.
#include "font_fixture.h"
#include "modules/font/BMFontRasterizer.h"

using namespace dido;
using namespace dido::font;
using namespace font_test;

namespace
{

// One 16 x 8 page passed by the caller as page 0.
StrongRef<Rasterizer> load(const std::string &text, std::string *error, const std::string &name = "x.fnt")
{
	// Both objects are released when this function returns, yet glyph pixels are read afterwards,
	// so the rasterizer has to hold its own reference to the page. On failure the result is null
	// and the message is in error; on success error is empty.
	auto page = labelledImage(16, 8);
	auto fd = fileData(text, name);
	StrongRef<Rasterizer> r;
	*error = thrown([&]() { r = adopt(module().newBMFontRasterizer(fd.get(), {page.get()})); });
	return r;
}

// Leaves out the unicode key, so tests that start with this text are limited to ids up to 127.
const char *COMMON = "info face=\"t\" size=12\ncommon lineHeight=9 base=7\n";

} // anonymous

// Follows one descriptor from text to pixels, including a CRLF line end, a glyph with no area, and
// kerning for a character (86) that has no record of its own.
TEST(BMFont, GlyphsComeFromTheirPageRectangle)
{
	std::string error;
	auto r = load(std::string(COMMON) +
		"char id=65 x=3 y=2 width=4 height=5 xoffset=-1 yoffset=2 xadvance=6 page=0\r\n"
		"char id=66 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=3 page=0\n"
		"kerning first=65 second=86 amount=-2\n"
		"kerning first=4294967295 second=65 amount=5\n", &error);
	ASSERT_EQ(error, "");

	EXPECT_EQ(r->getGlyphCount(), 2);
	EXPECT_EQ(r->getLineHeight(), 9);
	EXPECT_EQ(r->getHeight(), 9);
	EXPECT_EQ(r->getAscent(), 7);
	EXPECT_EQ(r->getAdvance(), 0);
	EXPECT_EQ(r->getDescent(), 0);

	auto a = adopt(r->getGlyphData('A'));
	EXPECT_EQ(a->getFormat(), GlyphData::FORMAT_RGBA);
	EXPECT_EQ(a->getWidth(), 4);
	EXPECT_EQ(a->getHeight(), 5);
	EXPECT_EQ(a->getAdvance(), 6);
	EXPECT_EQ(a->getBearingX(), -1);
	// The descriptor's yoffset counts downwards, so its sign flips: 2 becomes a bearing of -2.
	EXPECT_EQ(a->getBearingY(), -2);
	for (int y = 0; y < 5; y++)
		for (int x = 0; x < 4; x++)
		{
			// Page pixels carry their own coordinates, so glyph pixel (1, 2) has to read 4, 4, 7,
			// 255, having come from page pixel (4, 4).
			const uint8_t *p = (const uint8_t *) a->getData(x, y);
			EXPECT_EQ(p[0], 3 + x);
			EXPECT_EQ(p[1], 2 + y);
			EXPECT_EQ(p[2], 7);
			EXPECT_EQ(p[3], 255);
		}

	// A glyph of size 0 x 0 has no pixel data but keeps its advance, as a space would.
	auto b = adopt(r->getGlyphData('B'));
	EXPECT_EQ(b->getData(), nullptr);
	EXPECT_EQ(b->getAdvance(), 3);

	// Unknown glyphs are empty rgba glyphs: graphics tells font kinds apart by the format.
	auto unknown = adopt(r->getGlyphData('Z'));
	EXPECT_EQ(unknown->getFormat(), GlyphData::FORMAT_RGBA);
	EXPECT_EQ(unknown->getAdvance(), 0);
	EXPECT_EQ(unknown->getData(), nullptr);

	// Kerning belongs to an ordered pair, so the reversed pair gives 0.
	EXPECT_EQ(r->getKerning(65, 86), -2.0f);
	EXPECT_EQ(r->getKerning(86, 65), 0.0f);
	EXPECT_EQ(r->getKerning(0xFFFFFFFFu, 65), 5.0f) << "the key holds both full code points";
	EXPECT_EQ(r->getKerning(65, 0xFFFFFFFFu), 0.0f);
}

// Covers the defaults and the duplicates. A line height of 0 falls back to the tallest glyph, so
// heights 5 and 7 give 7. Keys left out, such as x, y and page, do not stop a record from loading,
// and the last of two equal keys or ids wins.
TEST(BMFont, DescriptorLinesAndValues)
{
	struct Case
	{
		const char *name;
		std::string text;
		int lineHeight;
		int glyphs;
	} cases[] = {
		{"line height 0 takes the tallest glyph",
			"common lineHeight=0 base=3\nchar id=65 x=0 y=0 width=2 height=5\nchar id=66 x=0 y=0 width=2 height=7\n", 7, 2},
		{"no common record", "char id=65 x=0 y=0 width=1 height=4\n", 4, 1},
		{"a repeated id keeps the later record",
			"common lineHeight=0\nchar id=65 x=0 y=0 width=1 height=2\nchar id=65 x=0 y=0 width=1 height=6\n", 6, 1},
		{"a later duplicate key wins", "common lineHeight=2 lineHeight=5\nchar id=65 width=1 height=1\n", 5, 1},
		{"no trailing newline, unquoted last value", "common lineHeight=3\nchar id=65 width=1 height=1", 3, 1},
		{"unknown tags are ignored", "chars count=1\nbogus a=b\nchar id=65 width=1 height=1\n", 1, 1},
		{"an id above 127 with unicode on", "info unicode=1\nchar id=233 width=1 height=1\n", 1, 1},
		{"a value at the line's end runs to it", "char id=65 width=1 height=1 xadvance=", 1, 1},
	};
	for (const Case &c : cases)
	{
		std::string error;
		auto r = load(c.text, &error);
		ASSERT_EQ(error, "") << c.name;
		// The rasterizer's height has to agree with the line height, so one expected value serves
		// both checks.
		EXPECT_EQ(r->getLineHeight(), c.lineHeight) << c.name;
		EXPECT_EQ(r->getHeight(), c.lineHeight) << c.name;
		EXPECT_EQ(r->getGlyphCount(), c.glyphs) << c.name;
	}
}

// The page is 16 x 8, so x=16 and y=8 lie just outside, and x=13 with width 4 ends at 17. Widths
// and heights of 2147483647 are there because adding an offset to them would overflow an int.
// Where x=16 also makes the width too large, the coordinate message is expected, so the position
// is checked first.
TEST(BMFont, BadDescriptorsFailWithTheirMessage)
{
	struct Case
	{
		std::string text;
		std::string error;
	} cases[] = {
		{"info", "Invalid BMFont file (no character definitions?)"},
		{"info x", "Invalid BMFont file (no character definitions?)"},
		{"info =\n=\n =\ncommon a\nkerning=", "Invalid BMFont file (no character definitions?)"},
		{"char id=233 width=1 height=1", "Invalid BMFont character id (only unicode and ASCII are supported)"},
		{"info unicode=0\nchar id=128 width=1 height=1", "Invalid BMFont character id (only unicode and ASCII are supported)"},
		{"char id=65 page=1 width=1 height=1", "Invalid BMFont character page id: 1"},
		{"char id=65 page=-1 width=1 height=1", "Invalid BMFont character page id: -1"},
		{"char id=65 page=99999999999 width=1 height=1", "Invalid BMFont character page id: 1215752191"},
		{"char id=65 x=16 y=0 width=1 height=1", "Invalid coordinates for BMFont character 65."},
		{"char id=65 x=-1 y=0 width=1 height=1", "Invalid coordinates for BMFont character 65."},
		{"char id=65 x=0 y=8 width=1 height=1", "Invalid coordinates for BMFont character 65."},
		{"char id=65 x=13 y=0 width=4 height=1", "Invalid width 4 for BMFont character 65."},
		{"char id=65 x=1 y=0 width=2147483647 height=1", "Invalid width 2147483647 for BMFont character 65."},
		{"char id=65 x=1 y=0 width=-4 height=3", "Invalid width -4 for BMFont character 65."},
		{"char id=65 x=0 y=5 width=1 height=4", "Invalid height 4 for BMFont character 65."},
		{"char id=65 x=0 y=0 width=3 height=-2", "Invalid height -2 for BMFont character 65."},
		{"char id=65 x=0 y=1 width=1 height=2147483647", "Invalid height 2147483647 for BMFont character 65."},
	};
	// The page id 99999999999 does not fit 32 bits. The message shows what is left after taking
	// away 23 times 4294967296, which is 1215752191.
	for (const Case &c : cases)
	{
		std::string error;
		load(c.text, &error);
		EXPECT_EQ(error, c.error) << c.text;
	}
}

TEST(BMFont, CallerPagesComeFirstAndPageFilesNeedTheModules)
{
	// Page 0 is given, so its record loads nothing.
	std::string error;
	// The file named here does not exist, so loading succeeds only because the caller's page takes
	// precedence over the record.
	auto r = load("page id=0 file=\"missing page.png\"\nchar id=65 width=2 height=2\n", &error);
	EXPECT_EQ(error, "");

	if (Module::getInstance<Module>(Module::MODULE_FILESYSTEM) != nullptr)
		GTEST_SKIP() << "a filesystem module is live in this run";
	// Page 1 was not supplied, so its file has to be read, and that needs a filesystem module.
	load("page id=1 file=p.png\nchar id=65 width=2 height=2\n", &error);
	EXPECT_EQ(error, "Filesystem module not loaded!");
}

// The test is for the lowercase bytes "info" with at least one more byte after them. No word break
// is required, so "infox" is accepted, while "info" alone is not.
TEST(BMFont, OnlyLongerTextsStartingWithInfoAreBMFonts)
{
	struct Case
	{
		std::string text;
		bool accepted;
	} cases[] = {{"info", false}, {"info ", true}, {"infox", true}, {"Info x", false}, {"", false}, {"common x", false}};
	for (const Case &c : cases)
	{
		auto fd = fileData(c.text, "f.fnt");
		EXPECT_EQ(BMFontRasterizer::accepts(fd.get()), c.accepted) << c.text;
	}
}
