#pragma once

#include "common/Object.h"
#include "modules/image/CompressedImageData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dido
{
namespace filesystem
{
class FileData;
}

namespace image
{
namespace magpie
{

// A parser of one compressed-texture container. Parsers keep no state.
class CompressedFormatHandler : public Object
{
public:
	virtual ~CompressedFormatHandler() {}

	// A cheap test of the size and the magic.
	virtual bool canParse(const filesystem::FileData *data) = 0;

	// Returns one new[] block with every level's bytes and fills in the
	// levels (largest first), the block size, the format and the colour space.
	virtual uint8_t *parse(filesystem::FileData *filedata, std::vector<CompressedImageData::SubImage> &images,
		size_t &dataSize, CompressedImageData::Format &format, bool &sRGB) = 0;
};

} // magpie
} // image
} // dido
