#pragma once

// dido.image: pixel data (ImageData) decoded from PNG, JPEG, BMP and TGA or
// made blank, encoded back to PNG or TGA, and compressed texture data
// (CompressedImageData) read from DDS, PVR, KTX, PKM and ASTC containers.
// Back ends: magpie (lodepng over the engine's zlib callbacks, stb_image, and
// our own container parsers).
// Depends on: common, filesystem (FileData), ddsparse, zlib, lodepng.

#include "common/Module.h"
#include "ImageData.h"
#include "CompressedImageData.h"

namespace dido
{
namespace filesystem
{
class FileData;
}

namespace image
{

// The factory of pixel data and compressed texture data. Every object it
// returns has one reference, owned by the caller.
class Image : public Module
{
public:
	// The one creation point: the first of the module's back ends that starts.
	static Image *create();

	virtual ~Image() {}

	ModuleType getModuleType() const override { return MODULE_IMAGE; }

	virtual ImageData *newImageData(filesystem::FileData *data) = 0;
	virtual ImageData *newImageData(int width, int height) = 0;
	// own: adopt data (allocated with new[]); otherwise copy width x height x 4 bytes.
	virtual ImageData *newImageData(int width, int height, void *data, bool own = false) = 0;

	virtual CompressedImageData *newCompressedData(filesystem::FileData *data) = 0;
	virtual bool isCompressed(filesystem::FileData *data) = 0;
};

} // image
} // dido
