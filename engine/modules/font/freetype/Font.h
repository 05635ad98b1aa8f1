/*
 * Declares the FreeType back end of the font module: it supplies the TrueType opening and probing
 * that the base class leaves pure, over one library reference.
 */
#pragma once

#include "modules/font/Font.h"
#include "common/StrongRef.h"
#include "Library.h"

namespace dido
{
namespace font
{
namespace freetype
{

class Font : public font::Font
{
public:
	Font();
	virtual ~Font();

	const char *getName() const override;

	using font::Font::newTrueTypeRasterizer;
	Rasterizer *newTrueTypeRasterizer(Data *data, int size, TrueTypeRasterizer::Hinting hinting) override;

protected:
	bool isTrueType(Data *data) override;

private:
	StrongRef<Library> library;
};

} // freetype
} // font
} // dido
