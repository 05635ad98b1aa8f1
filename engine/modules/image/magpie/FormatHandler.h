#pragma once

#include "common/Object.h"
#include "modules/image/ImageData.h"

#include <cstddef>
#include <cstdint>

namespace dido
{
namespace image
{
namespace magpie
{

// A pixel codec. Handlers keep no state: one instance serves every thread.
class FormatHandler : public Object
{
public:
	struct DecodedImage
	{
		int width = 0;
		int height = 0;
		size_t size = 0;
		uint8_t *data = nullptr;
	};

	// Made with malloc: the FileData they become takes them over and frees them.
	struct EncodedBytes
	{
		size_t size = 0;
		uint8_t *data = nullptr;
	};

	// Decoders refuse images of more pixels before allocating any: 8192 x 8192,
	// 256 MiB of RGBA. A file may declare any size its header holds.
	static const int MAX_PIXELS = 1 << 26;

	FormatHandler();
	virtual ~FormatHandler();

	virtual bool canDecode(filesystem::FileData *data);
	virtual bool canEncode(ImageData::EncodedFormat format);

	// RGBA8 pixels with size = width x height x 4.
	virtual DecodedImage decode(filesystem::FileData *data);
	virtual EncodedBytes encode(const DecodedImage &img, ImageData::EncodedFormat format);

	virtual void free(uint8_t *mem);
};

} // magpie
} // image
} // dido
