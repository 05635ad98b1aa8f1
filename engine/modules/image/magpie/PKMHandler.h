/*
 * Declares the PKM parser, which adds no state to the handler interface, so one instance can parse
 * any number of files.
 */
#pragma once

#include "CompressedFormatHandler.h"

namespace dido
{
namespace image
{
namespace magpie
{

class PKMHandler : public CompressedFormatHandler
{
public:
	bool canParse(const filesystem::FileData *data) override;
	uint8_t *parse(filesystem::FileData *filedata, std::vector<CompressedImageData::SubImage> &images,
		size_t &dataSize, CompressedImageData::Format &format, bool &sRGB) override;
};

} // magpie
} // image
} // dido
