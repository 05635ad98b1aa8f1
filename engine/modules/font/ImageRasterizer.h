#pragma once

#include "Rasterizer.h"
#include "common/StrongRef.h"
#include "modules/image/ImageData.h"

#include <map>

namespace dido
{
namespace font
{

// A font from one image strip: glyphs side by side, separated by columns of
// the spacer colour (the pixel at 0, 0), named by the caller in image order.
// Glyph pixels are read from the image on every call; run positions are
// fixed when the strip is scanned.
class ImageRasterizer : public Rasterizer
{
public:
	// glyphs is read only while constructing.
	ImageRasterizer(image::ImageData *data, const uint32_t *glyphs, int count, int extraSpacing);
	virtual ~ImageRasterizer();

	int getLineHeight() const override;
	using Rasterizer::getGlyphData;
	GlyphData *getGlyphData(uint32_t glyph) const override;
	int getGlyphCount() const override;
	bool hasGlyph(uint32_t glyph) const override;

private:
	struct GlyphRun
	{
		int x;
		int width;
	};

	void scan(const uint32_t *glyphs);

	StrongRef<image::ImageData> imageData;
	int count;
	int extraSpacing;
	std::map<uint32_t, GlyphRun> runs;
	image::pixel spacer;
};

} // font
} // dido
