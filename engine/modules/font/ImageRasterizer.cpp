/*
 * Finds the glyphs of an image strip once, at construction, and cuts them out on request. scan
 * walks the top row alone, pairing each run of non-spacer pixels with the next name; getGlyphData
 * then copies that run's columns over the full image height. Both hold the image's mutex while
 * they read pixels.
 */
#include "ImageRasterizer.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace dido
{
namespace font
{

namespace
{

bool samePixel(const image::pixel &a, const image::pixel &b)
{
	return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

} // anonymous

ImageRasterizer::ImageRasterizer(image::ImageData *data, const uint32_t *glyphs, int count, int extraSpacing)
	: imageData(data)
	, count(count)
	, extraSpacing(extraSpacing)
	, spacer{0, 0, 0, 0}
{
	metrics.height = data->getHeight();
	scan(glyphs);
}

ImageRasterizer::~ImageRasterizer()
{
}

void ImageRasterizer::scan(const uint32_t *glyphs)
{
	thread::Lock lock(imageData->getMutex());

	const int width = imageData->getWidth();
	if (width <= 0 || imageData->getHeight() <= 0)
		return;
	spacer = imageData->getPixelUnsafe(0, 0);

	int x = 0;
	for (int i = 0; i < count; i++)
	{
		while (x < width && samePixel(imageData->getPixelUnsafe(x, 0), spacer))
			x++;
		// Names left over when the strip ends get no run.
		if (x >= width)
			break;

		int start = x;
		while (x < width && !samePixel(imageData->getPixelUnsafe(x, 0), spacer))
			x++;

		// With S for the spacer, a top row S A A S B gives the runs {1, 2} and {4, 1}. A name
		// listed twice keeps its last run.
		runs[glyphs[i]] = GlyphRun{start, x - start};
	}
}

int ImageRasterizer::getLineHeight() const
{
	return getHeight();
}

GlyphData *ImageRasterizer::getGlyphData(uint32_t glyph) const
{
	GlyphMetrics gm = {getHeight(), 0, 0, 0, 0};

	auto it = runs.find(glyph);
	if (it != runs.end())
	{
		gm.width = it->second.width;
		// Saturated: the spacing is a script's number.
		gm.advance = (int) std::min<int64_t>(INT_MAX, std::max<int64_t>(INT_MIN, (int64_t) gm.width + extraSpacing));
	}

	GlyphData *g = GlyphData::create(glyph, gm, GlyphData::FORMAT_RGBA);
	// A nonzero width means the glyph was found, so the copy below may use it->second.
	if (gm.width == 0 || g->getData() == nullptr)
		return g;

	thread::Lock lock(imageData->getMutex());

	image::pixel *dst = (image::pixel *) g->getData();
	const int x0 = it->second.x;
	for (int y = 0; y < gm.height; y++)
	{
		for (int x = 0; x < gm.width; x++)
		{
			image::pixel p = imageData->getPixelUnsafe(x0 + x, y);
			// Spacer-coloured pixels inside a glyph turn transparent too.
			if (samePixel(p, spacer))
				p = image::pixel{0, 0, 0, 0};
			*dst++ = p;
		}
	}

	return g;
}

int ImageRasterizer::getGlyphCount() const
{
	return count;
}

bool ImageRasterizer::hasGlyph(uint32_t glyph) const
{
	return runs.find(glyph) != runs.end();
}

} // font
} // dido
