#pragma once

#include "modules/font/TrueTypeRasterizer.h"
#include "common/Data.h"
#include "common/StrongRef.h"
#include "common/RecursiveMutex.h"
#include "Library.h"

namespace dido
{
namespace font
{
namespace freetype
{

// One FreeType face over font bytes held in memory, at size x size pixels.
// The face reads its font bytes for its whole life (a copy, unless they come
// from a file or are the built-in font) and reuses one glyph
// slot: calls that touch it take the rasterizer's lock, since scripts can hand
// one rasterizer to several threads.
class TrueTypeRasterizer : public font::TrueTypeRasterizer
{
public:
	TrueTypeRasterizer(Library *library, Data *data, int size, Hinting hinting);
	virtual ~TrueTypeRasterizer();

	int getLineHeight() const override;
	using Rasterizer::getGlyphData;
	GlyphData *getGlyphData(uint32_t glyph) const override;
	bool getGlyphSize(uint32_t glyph, int &width, int &height) const override;
	int getGlyphCount() const override;
	bool hasGlyph(uint32_t glyph) const override;
	float getKerning(uint32_t left, uint32_t right) const override;

	// Whether FreeType can open the bytes as a face.
	static bool accepts(Library *library, Data *data);

private:
	FT_Face face;
	StrongRef<Data> data;
	Hinting hinting;
	StrongRef<Library> library;
	// Guards the face's glyph slot and its lookups.
	mutable thread::RecursiveMutex mutex;
};

} // freetype
} // font
} // dido
