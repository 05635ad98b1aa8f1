#pragma once

#include "Compressor.h"

namespace dido
{
namespace math
{

// Raw LZ4 blocks behind a 4-byte little-endian uncompressed size.
class LZ4Compressor : public Compressor
{
public:
	char *compress(Format format, const char *data, size_t size, int level, size_t &compressedSize) override;
	char *decompress(Format format, const char *data, size_t size, size_t &decompressedSize) override;
	bool isSupported(Format format) const override { return format == FORMAT_LZ4; }
};

} // math
} // dido
