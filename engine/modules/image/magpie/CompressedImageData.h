#pragma once

#include "modules/image/CompressedImageData.h"
#include "CompressedFormatHandler.h"

#include <vector>

namespace dido
{
namespace image
{
namespace magpie
{

class CompressedImageData : public image::CompressedImageData
{
public:
	// Parsed by the first handler of the list that accepts the file; only that one tries.
	CompressedImageData(const std::vector<CompressedFormatHandler *> &handlers, filesystem::FileData *filedata);
	virtual ~CompressedImageData();
};

} // magpie
} // image
} // dido
