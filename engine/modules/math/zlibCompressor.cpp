#include "zlibCompressor.h"
#include "common/Exception.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace dido
{
namespace math
{

namespace
{

// zlib counts bytes in 32-bit fields; anything larger would be cut short.
const size_t MAX_ZLIB_SIZE = std::numeric_limits<uInt>::max();

// A small stream can claim gigabytes: output stops where a Lua string must.
const size_t MAX_OUTPUT = std::min(MAX_ZLIB_SIZE, (size_t) Compressor::MAX_DECOMPRESSED_SIZE);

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

	const char *failed = "Could not decompress zlib/gzip-compressed data.";

	size_t capacity = decompressedSize != 0 ? decompressedSize : size * 2;
	// Never zero: an empty buffer could never be told apart from a full one.
	if (capacity == 0)
		capacity = 1;
	if (capacity > MAX_OUTPUT)
	{
		if (decompressedSize != 0)
			throw Exception("Decompressed data is too large for zlib decompressor.");
		capacity = MAX_OUTPUT;
	}

	std::unique_ptr<char[]> raw(new (std::nothrow) char[capacity]);
	if (!raw)
		throw Exception("Out of memory.");

	z_stream stream;
	memset(&stream, 0, sizeof(stream));
	stream.next_in = (Bytef *) data;
	stream.avail_in = (uInt) size;

	// 15 + 32: the header tells zlib from gzip.
	if (inflateInit2(&stream, 15 + 32) != Z_OK)
		throw Exception("%s", failed);

	// A gzip file may hold several members one after another; each is part of
	// the data. A zlib stream stands alone.
	const bool gzip = size >= 2 && (uint8_t) data[0] == 0x1f && (uint8_t) data[1] == 0x8b;
	size_t total = 0;

	for (;;)
	{
		stream.next_out = (Bytef *) raw.get() + total;
		stream.avail_out = (uInt) (capacity - total);
		int status = inflate(&stream, Z_NO_FLUSH);
		total = capacity - stream.avail_out;

		if (status == Z_STREAM_END)
		{
			if (stream.avail_in == 0)
				break;
			// What follows must be another member, else the data is not what it claims.
			const uint8_t *next = stream.next_in;
			if (!gzip || stream.avail_in < 2 || next[0] != 0x1f || next[1] != 0x8b || inflateReset(&stream) != Z_OK)
			{
				inflateEnd(&stream);
				throw Exception("%s", failed);
			}
			continue;
		}

		// Only a full buffer earns more room: Z_BUF_ERROR with room left means the input ended early.
		bool full = stream.avail_out == 0;
		if ((status != Z_OK && status != Z_BUF_ERROR) || (!full && status == Z_BUF_ERROR))
		{
			inflateEnd(&stream);
			throw Exception("%s", failed);
		}
		if (!full)
			continue;

		if (capacity >= MAX_OUTPUT)
		{
			inflateEnd(&stream);
			throw Exception("Decompressed data is too large for zlib decompressor.");
		}
		size_t grown = capacity > MAX_OUTPUT / 2 ? MAX_OUTPUT : capacity * 2;
		char *larger = new (std::nothrow) char[grown];
		if (larger == nullptr)
		{
			inflateEnd(&stream);
			throw Exception("Out of memory.");
		}
		memcpy(larger, raw.get(), total);
		raw.reset(larger);
		capacity = grown;
	}

	inflateEnd(&stream);
	decompressedSize = total;
	return raw.release();
}

} // math
} // dido
