/*
 * Creates the font module and its rasterizers and glyphs. newRasterizer chooses by the data's
 * content, while the other functions supply defaults or decode text and then pass the work to an
 * overload, a constructor or the rasterizer.
 */
#include "Font.h"
#include "BMFontRasterizer.h"
#include "ImageRasterizer.h"
#include "freetype/Font.h"
#include "unicode.h"
#include "common/Exception.h"
#include "common/backends.h"
#include "common/StrongRef.h"

namespace dido
{
namespace font
{

namespace
{

const Backend<Font> backends[] = {
	{"freetype", newInstance<freetype::Font, Font>},
};

} // anonymous

Font *Font::create()
{
	return startFirstBackend("font", backends);
}

Rasterizer *Font::newRasterizer(filesystem::FileData *data)
{
	if (isTrueType(data))
		return newTrueTypeRasterizer(data, 12, TrueTypeRasterizer::HINTING_NORMAL);
	// No images are given, so the pages come from the files the descriptor names.
	if (BMFontRasterizer::accepts(data))
		return newBMFontRasterizer(data, std::vector<image::ImageData *>());
	throw Exception("Invalid font file: %s", data->getFilename().c_str());
}

Rasterizer *Font::newTrueTypeRasterizer(int size, TrueTypeRasterizer::Hinting hinting)
{
	// This reference ends on return, so a rasterizer that still needs the data must hold its own.
	StrongRef<DefaultFontData> data = adopt(new DefaultFontData());
	return newTrueTypeRasterizer(data.get(), size, hinting);
}

Rasterizer *Font::newBMFontRasterizer(filesystem::FileData *fontDefinition, const std::vector<image::ImageData *> &images)
{
	return new BMFontRasterizer(fontDefinition, images);
}

Rasterizer *Font::newImageRasterizer(image::ImageData *data, const std::string &glyphs, int extraSpacing)
{
	// The count is in code points, not bytes; the array lives only until this call returns.
	std::vector<uint32_t> codepoints = decodeUTF8(glyphs);
	return newImageRasterizer(data, codepoints.data(), (int) codepoints.size(), extraSpacing);
}

Rasterizer *Font::newImageRasterizer(image::ImageData *data, const uint32_t *glyphs, int count, int extraSpacing)
{
	return new ImageRasterizer(data, glyphs, count, extraSpacing);
}

GlyphData *Font::newGlyphData(Rasterizer *r, const std::string &glyph)
{
	// Only the first code point counts: "AB" gives the glyph for A.
	return r->getGlyphData(decodeFirstUTF8(glyph));
}

GlyphData *Font::newGlyphData(Rasterizer *r, uint32_t glyph)
{
	return r->getGlyphData(glyph);
}

} // font
} // dido
