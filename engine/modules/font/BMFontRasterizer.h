#pragma once

#include "Rasterizer.h"
#include "common/StrongRef.h"
#include "modules/filesystem/FileData.h"
#include "modules/image/ImageData.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace dido
{
namespace font
{

// A bitmap font from a BMFont text descriptor and its page images. Pages the
// caller gives take ids 0, 1, 2 ... in order; the descriptor's page records
// load the others through the live filesystem and image modules. The
// descriptor is outside input: every character is checked against its page
// before any glyph is copied.
class BMFontRasterizer : public Rasterizer
{
public:
	BMFontRasterizer(filesystem::FileData *fontDefinition, const std::vector<image::ImageData *> &imagelist);
	virtual ~BMFontRasterizer();

	int getLineHeight() const override;
	using Rasterizer::getGlyphData;
	GlyphData *getGlyphData(uint32_t glyph) const override;
	int getGlyphCount() const override;
	bool hasGlyph(uint32_t glyph) const override;
	float getKerning(uint32_t leftglyph, uint32_t rightglyph) const override;

	static bool accepts(filesystem::FileData *fontDefinition);

private:
	struct BMFontCharacter
	{
		int x;
		int y;
		int page;
		GlyphMetrics metrics;
	};

	void parseConfig(const std::string &config);
	void loadPage(int id, const std::string &file);
	void validate();

	std::string fontFolder;
	std::unordered_map<int, StrongRef<image::ImageData>> images;
	std::unordered_map<uint32_t, BMFontCharacter> characters;
	// First code point in the high 32 bits, second in the low.
	std::unordered_map<uint64_t, int> kerning;
	int fontSize;
	bool unicode;
	int lineHeight;
};

} // font
} // dido
