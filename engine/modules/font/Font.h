#pragma once

// dido.font: glyph data for the graphics module's fonts. Rasterizers turn
// TrueType fonts (the built-in one included), BMFont descriptors with their
// page images and image strips into GlyphData, one glyph at a time.
// Back ends: freetype (the only one; it owns the FreeType library).
// Depends on: the image module (pixel data, and page decoding for BMFont),
// the filesystem module (BMFont pages), utfcpp.

#include "common/Module.h"
#include "common/Data.h"
#include "Rasterizer.h"
#include "TrueTypeRasterizer.h"
#include "modules/filesystem/FileData.h"
#include "modules/image/ImageData.h"

#include <string>
#include <vector>

namespace dido
{
namespace font
{

// The factory of rasterizers and glyph data; every object it returns has one
// reference, owned by the caller.
class Font : public Module
{
public:
	virtual ~Font() {}

	ModuleType getModuleType() const override { return MODULE_FONT; }

	// TrueType when FreeType opens the bytes (size 12, normal hinting), else
	// BMFont when the file starts with "info".
	virtual Rasterizer *newRasterizer(filesystem::FileData *data);

	// Over the built-in font.
	virtual Rasterizer *newTrueTypeRasterizer(int size, TrueTypeRasterizer::Hinting hinting);
	virtual Rasterizer *newTrueTypeRasterizer(Data *data, int size, TrueTypeRasterizer::Hinting hinting) = 0;

	virtual Rasterizer *newBMFontRasterizer(filesystem::FileData *fontDefinition, const std::vector<image::ImageData *> &images);

	// glyphs: UTF-8, naming the glyphs in image order.
	virtual Rasterizer *newImageRasterizer(image::ImageData *data, const std::string &glyphs, int extraSpacing);
	virtual Rasterizer *newImageRasterizer(image::ImageData *data, const uint32_t *glyphs, int count, int extraSpacing);

	// The glyph of the text's first code point.
	virtual GlyphData *newGlyphData(Rasterizer *r, const std::string &glyph);
	virtual GlyphData *newGlyphData(Rasterizer *r, uint32_t glyph);

	// The one creation point: the first back end that starts.
	static Font *create();

protected:
	// Whether the back end reads the bytes as a TrueType (or other scalable) font.
	virtual bool isTrueType(Data *data) = 0;
};

// The built-in font's bytes, Bitstream Vera Sans 1.10, kept in the executable.
extern const unsigned char Vera_ttf[];
extern const size_t Vera_ttf_size;

// The built-in font as Data; owns nothing.
class DefaultFontData : public Data
{
public:
	void *getData() const override { return (void *) Vera_ttf; }
	size_t getSize() const override { return Vera_ttf_size; }
};

} // font
} // dido
