#include "LZ4Compressor.h"
#include "common/Exception.h"

#include <lz4.h>
#include <lz4hc.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace dido
{
namespace math
{

namespace
{

// The LZ4 library's input limit.
const size_t MAX_LZ4_INPUT = LZ4_MAX_INPUT_SIZE;

// Every input byte of a block expands to at most 255 output bytes.
const size_t MAX_RATIO = 255;

const size_t HEADER = sizeof(uint32_t);

void writeSize(char *out, uint32_t size)
{
	for (size_t i = 0; i < HEADER; i++)
		out[i] = (char) ((size >> (8 * i)) & 0xFF);
}

uint32_t readSize(const char *in)
{
	uint32_t size = 0;
	for (size_t i = 0; i < HEADER; i++)
		size |= (uint32_t) (unsigned char) in[i] << (8 * i);
	return size;
}

} // anonymous

char *LZ4Compressor::compress(Format format, const char *data, size_t size, int level, size_t &compressedSize)
{
	if (format != FORMAT_LZ4)
		throw Exception("Invalid format (expecting LZ4)");

	if (size > MAX_LZ4_INPUT)
		throw Exception("Data is too large for LZ4 compressor.");

	int bound = LZ4_compressBound((int) size);
	size_t capacity = (size_t) bound + HEADER;

	char *compressed = new (std::nothrow) char[capacity];
	if (compressed == nullptr)
		throw Exception("Out of memory.");

	writeSize(compressed, (uint32_t) size);

	int result;
	if (level > 8)
		result = LZ4_compress_HC(data, compressed + HEADER, (int) size, bound, 0);
	else
		result = LZ4_compress_default(data, compressed + HEADER, (int) size, bound);

	if (result <= 0)
	{
		delete[] compressed;
		throw Exception("Could not LZ4-compress data.");
	}

	size_t total = (size_t) result + HEADER;

	// Only worth a copy when it saves a good part of the worst-case buffer.
	if ((double) capacity / (double) total >= 1.2)
	{
		char *exact = new (std::nothrow) char[total];
		if (exact != nullptr)
		{
			memcpy(exact, compressed, total);
			delete[] compressed;
			compressed = exact;
		}
	}

	compressedSize = total;
	return compressed;
}

char *LZ4Compressor::decompress(Format format, const char *data, size_t size, size_t &decompressedSize)
{
	if (format != FORMAT_LZ4)
		throw Exception("Invalid format (expecting LZ4)");

	if (size < HEADER)
		throw Exception("Invalid LZ4-compressed data size.");

	size_t rawsize = readSize(data);
	size_t blocksize = size - HEADER;

	// A header no block of this length can satisfy (or that the library's int
	// sizes cannot express) is refused before anything is allocated.
	if (rawsize > (size_t) std::numeric_limits<int>::max() || blocksize > (size_t) std::numeric_limits<int>::max()
		|| rawsize > blocksize * MAX_RATIO)
		throw Exception("Could not decompress LZ4-compressed data.");
	if (rawsize > MAX_DECOMPRESSED_SIZE)
		throw Exception("Decompressed data is too large for LZ4 decompressor.");

	char *raw = new (std::nothrow) char[rawsize];
	if (raw == nullptr)
		throw Exception("Out of memory.");

	// The safe decoder serves both cases; with a known size it must produce exactly that.
	int result = LZ4_decompress_safe(data + HEADER, raw, (int) blocksize, (int) rawsize);
	bool known = decompressedSize != 0 && decompressedSize == rawsize;

	if (result < 0 || (known && (size_t) result != rawsize))
	{
		delete[] raw;
		throw Exception("Could not decompress LZ4-compressed data.");
	}

	decompressedSize = known ? rawsize : (size_t) result;
	return raw;
}

} // math
} // dido
