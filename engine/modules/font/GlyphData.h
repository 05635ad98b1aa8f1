#pragma once

#include "common/Data.h"
#include "common/StringMap.h"

#include <cstdint>
#include <string>

namespace dido
{
namespace font
{

// Pixels; bearingX runs from the pen to the bitmap's left edge, bearingY from
// the baseline up to its top edge, advance is the pen movement after the glyph.
struct GlyphMetrics
{
	int height;
	int width;
	int advance;
	int bearingX;
	int bearingY;
};

// One rasterized glyph: its metrics and its pixels, rows from the top down,
// width pixels a row, no padding. Written only by the rasterizer that makes it.
class GlyphData : public Data
{
public:
	enum Format
	{
		FORMAT_LUMINANCE_ALPHA,
		FORMAT_RGBA,
		FORMAT_MAX_ENUM
	};

	// A new glyph (owned by the caller) whose pixels, when width and height
	// are both positive, follow it in the same allocation, uninitialised: the
	// rasterizer fills every byte.
	static GlyphData *create(uint32_t glyph, GlyphMetrics metrics, Format format);

	// The same with the pixels in a block of their own.
	GlyphData(uint32_t glyph, GlyphMetrics metrics, Format format);
	virtual ~GlyphData();

	// Whatever made the glyph, its memory goes back as a whole, whose size
	// only the allocator knows.
	static void *operator new(size_t size) { return ::operator new(size); }
	static void *operator new(size_t, void *at) { return at; }
	static void operator delete(void *p) { ::operator delete(p); }

	// Null for an empty glyph.
	void *getData() const override;
	size_t getSize() const override;

	virtual int getHeight() const;
	virtual int getWidth() const;

	size_t getPixelSize() const;
	void *getData(int x, int y) const;

	uint32_t getGlyph() const { return glyph; }
	std::string getGlyphString() const;

	int getAdvance() const { return metrics.advance; }
	int getBearingX() const { return metrics.bearingX; }
	int getBearingY() const { return metrics.bearingY; }

	// minY is height - bearingY, as scripts have always read it.
	// In 64 bits: a BMFont file's offsets may lie anywhere in an int.
	int64_t getMinX() const { return metrics.bearingX; }
	int64_t getMinY() const { return (int64_t) metrics.height - metrics.bearingY; }
	int64_t getMaxX() const { return (int64_t) metrics.bearingX + metrics.width; }
	int64_t getMaxY() const { return metrics.bearingY; }

	Format getFormat() const { return format; }

	static bool getConstant(const char *in, Format &out);
	static bool getConstant(Format in, const char *&out);

private:
	GlyphData(uint32_t glyph, GlyphMetrics metrics, Format format, uint8_t *pixels);

	// Bytes of the pixels of a glyph of that size and format.
	static size_t pixelBytes(const GlyphMetrics &metrics, Format format);

	uint32_t glyph;
	GlyphMetrics metrics;
	uint8_t *data;
	Format format;
	// The pixels are a block of their own, not the allocation's tail.
	bool ownBlock;

	static StringMap<Format, FORMAT_MAX_ENUM>::Entry formatEntries[];
	static StringMap<Format, FORMAT_MAX_ENUM> formats;
};

} // font
} // dido
