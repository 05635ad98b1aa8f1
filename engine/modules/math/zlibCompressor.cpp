#include "zlibCompressor.h"
#include "common/Exception.h"

#include <zlib.h>

#include <cstring>
#include <limits>
#include <new>

namespace dido
{
namespace math
{

namespace
{

// zlib counts bytes in 32-bit fields; anything larger would be cut short.
const size_t MAX_ZLIB_SIZE = std::numeric_limits<uInt>::max();

size_t compressBound(Compressor::Format format, size_t size)
{
	size_t header = format == Compressor::FORMAT_GZIP ? 25 : 13;
	return size + size / 4096 + size / 16384 + size / 33554432 + header;
}

} // anonymous

char *zlibCompressor::compress(Format format, const char *data, size_t size, int level, size_t &compressedSize)
{
	if (!isSupported(format))
		throw Exception("Invalid format (expecting zlib or gzip)");

	size_t capacity = compressBound(format, size);
	if (size > MAX_ZLIB_SIZE || capacity > MAX_ZLIB_SIZE)
		throw Exception("Data is too large for zlib compressor.");

	char *compressed = new (std::nothrow) char[capacity];
	if (compressed == nullptr)
		throw Exception("Out of memory.");

	if (level < 0)
		level = Z_DEFAULT_COMPRESSION;
	else if (level > 9)
		level = 9;

	z_stream stream;
	memset(&stream, 0, sizeof(stream));
	stream.next_in = (Bytef *) data;
	stream.avail_in = (uInt) size;
	stream.next_out = (Bytef *) compressed;
	stream.avail_out = (uInt) capacity;

	int windowbits = format == FORMAT_GZIP ? 15 + 16 : 15;
	bool ok = deflateInit2(&stream, level, Z_DEFLATED, windowbits, 8, Z_DEFAULT_STRATEGY) == Z_OK;

	if (ok)
	{
		if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
		{
			deflateEnd(&stream);
			ok = false;
		}
		else
		{
			compressedSize = (size_t) stream.total_out;
			ok = deflateEnd(&stream) == Z_OK;
		}
	}

	if (!ok)
	{
		delete[] compressed;
		throw Exception("Could not zlib/gzip-compress data.");
	}

	if ((double) capacity / (double) compressedSize >= 1.3)
	{
		char *exact = new (std::nothrow) char[compressedSize];
		if (exact != nullptr)
		{
			memcpy(exact, compressed, compressedSize);
			delete[] compressed;
			compressed = exact;
		}
	}

	return compressed;
}

char *zlibCompressor::decompress(Format format, const char *data, size_t size, size_t &decompressedSize)
{
	if (!isSupported(format))
		throw Exception("Invalid format (expecting zlib or gzip)");

	if (size > MAX_ZLIB_SIZE)
		throw Exception("Data is too large for zlib decompressor.");

	size_t capacity = decompressedSize != 0 ? decompressedSize : size * 2;
	// Never zero: an empty buffer could never be told apart from a full one.
	if (capacity == 0)
		capacity = 1;

	for (;;)
	{
		if (capacity > MAX_ZLIB_SIZE)
			throw Exception("Decompressed data is too large for zlib decompressor.");

		char *raw = new (std::nothrow) char[capacity];
		if (raw == nullptr)
			throw Exception("Out of memory.");

		z_stream stream;
		memset(&stream, 0, sizeof(stream));
		stream.next_in = (Bytef *) data;
		stream.avail_in = (uInt) size;
		stream.next_out = (Bytef *) raw;
		stream.avail_out = (uInt) capacity;

		// 15 + 32: the header tells zlib from gzip.
		if (inflateInit2(&stream, 15 + 32) != Z_OK)
		{
			delete[] raw;
			throw Exception("Could not decompress zlib/gzip-compressed data.");
		}

		int status = inflate(&stream, Z_FINISH);

		if (status == Z_STREAM_END)
		{
			decompressedSize = (size_t) stream.total_out;
			inflateEnd(&stream);
			return raw;
		}

		inflateEnd(&stream);
		delete[] raw;

		// Z_BUF_ERROR also means the input ended early; only a full buffer earns a retry.
		if (status == Z_BUF_ERROR && stream.avail_out == 0)
		{
			if (capacity > MAX_ZLIB_SIZE / 2 && capacity < MAX_ZLIB_SIZE)
				capacity = MAX_ZLIB_SIZE;
			else
				capacity *= 2;
			continue;
		}

		throw Exception("Could not decompress zlib/gzip-compressed data.");
	}
}

} // math
} // dido
