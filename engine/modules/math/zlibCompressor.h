#pragma once

#include "Compressor.h"

namespace dido
{
namespace math
{

// zlib and gzip streams through zlib's deflate and inflate.
class zlibCompressor : public Compressor
{
public:
	char *compress(Format format, const char *data, size_t size, int level, size_t &compressedSize) override;
	char *decompress(Format format, const char *data, size_t size, size_t &decompressedSize) override;
	bool isSupported(Format format) const override { return format == FORMAT_ZLIB || format == FORMAT_GZIP; }
};

} // math
} // dido
