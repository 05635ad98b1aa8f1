#pragma once

#include "CompressedFormatHandler.h"

namespace dido
{
namespace image
{
namespace magpie
{

class DDSHandler : public CompressedFormatHandler
{
public:
	bool canParse(const filesystem::FileData *data) override;
	uint8_t *parse(filesystem::FileData *filedata, std::vector<CompressedImageData::SubImage> &images,
		size_t &dataSize, CompressedImageData::Format &format, bool &sRGB) override;

	// The parser's format as an engine format and colour space.
	static CompressedImageData::Format convertFormat(int ddsFormat, bool &sRGB);
};

} // magpie
} // image
} // dido
