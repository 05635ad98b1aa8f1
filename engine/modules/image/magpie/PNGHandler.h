#pragma once

#include "FormatHandler.h"

#include <lodepng.h>

namespace dido
{
namespace image
{
namespace magpie
{

// PNG read and write through lodepng; the image stream is inflated by
// libdeflate, everything else inflated and deflated by zlib.
class PNGHandler : public FormatHandler
{
public:
	bool canDecode(filesystem::FileData *data) override;
	bool canEncode(ImageData::EncodedFormat format) override;

	DecodedImage decode(filesystem::FileData *data) override;
	EncodedBytes encode(const DecodedImage &img, ImageData::EncodedFormat format) override;

	void free(uint8_t *mem) override;
};

// What the decoder knows of the image stream before inflating it, handed to
// zlibDecompress through the settings' custom context.
struct InflateHint
{
	size_t expected = 0; // raw bytes the header promises: scanlines plus filter bytes
	size_t streamSize = 0; // bytes of all IDAT chunks together
	const unsigned char *streamStart = nullptr; // the first IDAT chunk's data
	size_t firstChunkSize = 0;

	bool isImageStream(const unsigned char *in, size_t insize) const;
};

// The kit's zlib hooks. 0 on success; 83 when memory runs out; 10000 for
// any other zlib failure. zlibDecompress inflates the image stream with
// libdeflate when the header gives its size, and everything else, and every
// stream libdeflate refuses, with zlibInflate (zlib alone).
unsigned zlibDecompress(unsigned char **out, size_t *outsize, const unsigned char *in, size_t insize,
	const LodePNGDecompressSettings *settings);
unsigned zlibInflate(unsigned char **out, size_t *outsize, const unsigned char *in, size_t insize,
	const LodePNGDecompressSettings *settings);
unsigned zlibCompress(unsigned char **out, size_t *outsize, const unsigned char *in, size_t insize,
	const LodePNGCompressSettings *settings);

} // magpie
} // image
} // dido
