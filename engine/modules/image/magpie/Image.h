#pragma once

#include "modules/image/Image.h"
#include "FormatHandler.h"
#include "CompressedFormatHandler.h"

#include <vector>

namespace dido
{
namespace image
{
namespace magpie
{

class Image : public image::Image
{
public:
	Image();
	virtual ~Image();

	const char *getName() const override;

	image::ImageData *newImageData(filesystem::FileData *data) override;
	image::ImageData *newImageData(int width, int height) override;
	image::ImageData *newImageData(int width, int height, void *data, bool own = false) override;

	image::CompressedImageData *newCompressedData(filesystem::FileData *data) override;
	bool isCompressed(filesystem::FileData *data) override;

private:
	// Tried in order: PNG, then stb_image.
	std::vector<FormatHandler *> formatHandlers;
	// Tried in order: DDS, PVR, KTX, PKM, ASTC.
	std::vector<CompressedFormatHandler *> compressedFormatHandlers;
};

} // magpie
} // image
} // dido
