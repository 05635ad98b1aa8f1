/*
 * Starts FreeType with the module and passes that one library to both the rasterizer constructor
 * and the format probe; NORETAIN adopts the new Library's first reference without adding another.
 */
#include "Font.h"
#include "TrueTypeRasterizer.h"

namespace dido
{
namespace font
{
namespace freetype
{

Font::Font()
	: library(new Library(), Acquire::NORETAIN)
{
}

Font::~Font()
{
}

const char *Font::getName() const
{
	return "dido.font.freetype";
}

Rasterizer *Font::newTrueTypeRasterizer(Data *data, int size, TrueTypeRasterizer::Hinting hinting)
{
	return new TrueTypeRasterizer(library.get(), data, size, hinting);
}

bool Font::isTrueType(Data *data)
{
	return TrueTypeRasterizer::accepts(library.get(), data);
}

} // freetype
} // font
} // dido
