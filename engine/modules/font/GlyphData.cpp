#include "GlyphData.h"
#include "unicode.h"

namespace dido
{
namespace font
{

GlyphData::GlyphData(uint32_t glyph, GlyphMetrics metrics, Format format)
	: glyph(glyph)
	, metrics(metrics)
	, data(nullptr)
	, format(format)
{
	if (metrics.width > 0 && metrics.height > 0)
		data = new uint8_t[getPixelSize() * (size_t) metrics.width * (size_t) metrics.height];
}

GlyphData::~GlyphData()
{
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
	return getPixelSize() * (size_t) metrics.width * (size_t) metrics.height;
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
