#pragma once

#include "common/Object.h"
#include "GlyphData.h"

#include <cstdint>
#include <string>

namespace dido
{
namespace font
{

// The one source of glyphs for the graphics module's fonts: font-wide
// metrics, one rasterized glyph at a time, coverage tests and kerning.
// Immutable once constructed; each getGlyphData makes a new GlyphData with
// one reference, owned by the caller.
class Rasterizer : public Object
{
public:
	struct FontMetrics
	{
		int advance;
		int ascent;
		int descent;
		int height;
	};

	virtual ~Rasterizer() {}

	virtual int getHeight() const { return metrics.height; }
	virtual int getAdvance() const { return metrics.advance; }
	virtual int getAscent() const { return metrics.ascent; }
	virtual int getDescent() const { return metrics.descent; }
	virtual int getLineHeight() const = 0;

	virtual GlyphData *getGlyphData(uint32_t glyph) const = 0;
	// The glyph of the text's first code point.
	virtual GlyphData *getGlyphData(const std::string &text) const;

	// The width and height getGlyphData would give the glyph's bitmap, found
	// without rendering it; false where only rendering tells.
	virtual bool getGlyphSize(uint32_t glyph, int &width, int &height) const { return false; }

	virtual int getGlyphCount() const = 0;
	virtual bool hasGlyph(uint32_t glyph) const = 0;
	// Whether every code point of the text is present; false for an empty text.
	virtual bool hasGlyphs(const std::string &text) const;

	virtual float getKerning(uint32_t left, uint32_t right) const { return 0.0f; }

protected:
	FontMetrics metrics = {0, 0, 0, 0};
};

} // font
} // dido
