/*
 * Gives a glyph its pixel storage in one of two layouts and reads it back. create puts the object
 * and its pixels in one allocation, while the public constructor gives the pixels a block of their
 * own; ownBlock records which, and the destructor goes by it. pixelBytes sizes both layouts, so
 * the allocation and getSize agree.
 */
#include "GlyphData.h"
#include "unicode.h"

#include <new>

namespace dido
{
namespace font
{

size_t GlyphData::pixelBytes(const GlyphMetrics &metrics, Format format)
{
	if (metrics.width <= 0 || metrics.height <= 0)
		return 0;
	// A 3 by 5 luminance-alpha glyph takes 2 * 3 * 5 = 30 bytes; the casts keep the product in
	// size_t.
	return (format == FORMAT_RGBA ? 4 : 2) * (size_t) metrics.width * (size_t) metrics.height;
}

GlyphData *GlyphData::create(uint32_t glyph, GlyphMetrics metrics, Format format)
{
	size_t bytes = pixelBytes(metrics, format);
	uint8_t *block = (uint8_t *) ::operator new(sizeof(GlyphData) + bytes);
	return new (block) GlyphData(glyph, metrics, format, bytes > 0 ? block + sizeof(GlyphData) : nullptr);
}

GlyphData::GlyphData(uint32_t glyph, GlyphMetrics metrics, Format format, uint8_t *pixels)
	: glyph(glyph)
	, metrics(metrics)
	, data(pixels)
	, format(format)
	, ownBlock(false)
{
}

GlyphData::GlyphData(uint32_t glyph, GlyphMetrics metrics, Format format)
	: glyph(glyph)
	, metrics(metrics)
	, data(nullptr)
	, format(format)
	, ownBlock(true)
{
	size_t bytes = pixelBytes(metrics, format);
	if (bytes > 0)
		data = new uint8_t[bytes];
}

GlyphData::~GlyphData()
{
	// Pixels in the tail must not be deleted here: operator delete frees them with the object.
	if (ownBlock)
		delete[] data;
}

void *GlyphData::getData() const
{
	return data;
}

size_t GlyphData::getSize() const
{
	if (data == nullptr)
		return 0;
	return pixelBytes(metrics, format);
}

int GlyphData::getHeight() const
{
	return metrics.height;
}

int GlyphData::getWidth() const
{
	return metrics.width;
}

size_t GlyphData::getPixelSize() const
{
	return format == FORMAT_RGBA ? 4 : 2;
}

void *GlyphData::getData(int x, int y) const
{
	// In an RGBA glyph 5 pixels wide, pixel (2, 3) starts at byte 4 * (3 * 5 + 2) = 68.
	return data + getPixelSize() * ((size_t) y * (size_t) metrics.width + (size_t) x);
}

std::string GlyphData::getGlyphString() const
{
	return encodeUTF8(glyph);
}

bool GlyphData::getConstant(const char *in, Format &out)
{
	return formats.find(in, out);
}

bool GlyphData::getConstant(Format in, const char *&out)
{
	return formats.find(in, out);
}

StringMap<GlyphData::Format, GlyphData::FORMAT_MAX_ENUM>::Entry GlyphData::formatEntries[] =
{
	{"luminancealpha", FORMAT_LUMINANCE_ALPHA},
	{"rgba", FORMAT_RGBA},
};

StringMap<GlyphData::Format, GlyphData::FORMAT_MAX_ENUM> GlyphData::formats(GlyphData::formatEntries);

} // font
} // dido
