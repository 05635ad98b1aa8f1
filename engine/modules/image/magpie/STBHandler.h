#pragma once

#include "FormatHandler.h"

namespace dido
{
namespace image
{
namespace magpie
{

// JPEG, BMP and TGA read through stb_image; uncompressed TGA written here.
class STBHandler : public FormatHandler
{
public:
	bool canDecode(filesystem::FileData *data) override;
	bool canEncode(ImageData::EncodedFormat format) override;

	DecodedImage decode(filesystem::FileData *data) override;
	EncodedBytes encode(const DecodedImage &img, ImageData::EncodedFormat format) override;

	void free(uint8_t *mem) override;
};

} // magpie
} // image
} // dido
