#include "Rasterizer.h"
#include "unicode.h"

namespace dido
{
namespace font
{

GlyphData *Rasterizer::getGlyphData(const std::string &text) const
{
	return getGlyphData(decodeFirstUTF8(text));
}

bool Rasterizer::hasGlyphs(const std::string &text) const
{
	if (text.empty())
		return false;
	// Decoding stops at the first missing glyph.
	for (auto it = text.cbegin(); it != text.cend();)
		if (!hasGlyph(nextUTF8(it, text.cend())))
			return false;
	return true;
}

} // font
} // dido
