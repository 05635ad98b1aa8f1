#pragma once

#include "modules/image/magpie/ImageData.h"
#include "modules/font/GlyphData.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace fuzz_font
{

// A plain w x h image; no codec handlers are needed for in-memory pixels.
inline dido::image::ImageData *newImage(int w, int h)
{
	static const std::vector<dido::image::magpie::FormatHandler *> none;
	return new dido::image::magpie::ImageData(none, w, h);
}

// Reads every byte a glyph claims to hold, so the sanitizers see any short block.
inline void touch(dido::font::GlyphData *g)
{
	size_t size = g->getSize();
	if ((size == 0) != (g->getData() == nullptr))
		abort();
	if (size != g->getPixelSize() * (size_t) (g->getWidth() > 0 ? g->getWidth() : 0) * (size_t) (g->getHeight() > 0 ? g->getHeight() : 0))
		abort();
	const volatile uint8_t *p = (const uint8_t *) g->getData();
	uint8_t sum = 0;
	for (size_t i = 0; i < size; i++)
		sum += p[i];
	(void) sum;
}

} // fuzz_font
