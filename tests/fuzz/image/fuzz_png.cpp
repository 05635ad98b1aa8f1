// PNG bytes through the engine's PNG path: accept or refuse, decode to
// exactly width x height x 4 bytes or throw, and encode what it decoded.
#include "modules/filesystem/FileData.h"
#include "modules/image/magpie/PNGHandler.h"
#include "common/Exception.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace dido;
using namespace dido::image;

namespace
{

// Rewrites every chunk's CRC, so mutations reach past the checksum tests
// into the chunk and pixel decoding.
void repairChecksums(uint8_t *p, size_t size)
{
	size_t pos = 8;
	while (pos + 12 <= size)
	{
		uint32_t length = (uint32_t) p[pos] << 24 | (uint32_t) p[pos + 1] << 16 | (uint32_t) p[pos + 2] << 8 | p[pos + 3];
		if (length > size - pos - 12)
			break;
		uint32_t crc = (uint32_t) crc32(0, p + pos + 4, length + 4);
		uint8_t *out = p + pos + 8 + length;
		out[0] = (uint8_t) (crc >> 24);
		out[1] = (uint8_t) (crc >> 16);
		out[2] = (uint8_t) (crc >> 8);
		out[3] = (uint8_t) crc;
		pos += 12 + (size_t) length;
	}
}

} // anonymous

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
	static magpie::PNGHandler *handler = new magpie::PNGHandler();

	filesystem::FileData *fd = new filesystem::FileData(size, "fuzz.png");
	if (size > 0)
		memcpy(fd->getData(), bytes, size);
	repairChecksums((uint8_t *) fd->getData(), size);

	if (handler->canDecode(fd))
	{
		try
		{
			magpie::FormatHandler::DecodedImage img = handler->decode(fd);
			if (img.data == nullptr || img.size != (size_t) img.width * img.height * 4)
				abort();
			volatile uint8_t sink = img.data[0] + img.data[img.size - 1];
			(void) sink;

			// Small images only: the encoder's cost grows with the pixels, not the input.
			if (img.size <= 1 << 16)
			{
				magpie::FormatHandler::EncodedBytes out = handler->encode(img, ImageData::ENCODED_PNG);
				handler->free(out.data);
			}
			handler->free(img.data);
		}
		catch (const Exception &)
		{
		}
	}

	fd->release();
	return 0;
}
