#pragma once

#include "common/StringMap.h"
#include "common/runtime.h"

#include <cstddef>

namespace dido
{
namespace math
{

// Compresses and decompresses whole byte blocks in one of the formats.
class Compressor
{
public:
	enum Format
	{
		FORMAT_LZ4,
		FORMAT_ZLIB,
		FORMAT_GZIP,
		FORMAT_MAX_ENUM
	};

	// The compressor that handles the format, or null. Lives until process exit.
	static Compressor *getCompressor(Format format);

	// Every decompressed result becomes one Lua string: a longer one is
	// refused before it is built.
	static const size_t MAX_DECOMPRESSED_SIZE = LUAX_MAX_STRING_LENGTH;

	virtual ~Compressor() {}

	// Returns a new[] array holding the compressed bytes; sets compressedSize.
	virtual char *compress(Format format, const char *data, size_t size, int level, size_t &compressedSize) = 0;

	// decompressedSize is in and out: the expected size (0 when unknown), then the actual one.
	virtual char *decompress(Format format, const char *data, size_t size, size_t &decompressedSize) = 0;

	virtual bool isSupported(Format format) const = 0;

	static bool getConstant(const char *in, Format &out);
	static bool getConstant(Format in, const char *&out);

private:
	static StringMap<Format, FORMAT_MAX_ENUM>::Entry formatEntries[];
	static StringMap<Format, FORMAT_MAX_ENUM> formatNames;
};

} // math
} // dido
