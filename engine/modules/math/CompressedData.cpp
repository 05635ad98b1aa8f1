/*
 * Holds a block of compressed bytes and releases it with delete[], which is why an adopted array
 * must come from new[].
 */
#include "CompressedData.h"
#include "common/Exception.h"

#include <cstring>
#include <new>

namespace dido
{
namespace math
{

CompressedData::CompressedData(Compressor::Format format, char *cdata, size_t compressedSize, size_t rawSize, bool own)
	: format(format)
	, data(nullptr)
	, dataSize(compressedSize)
	, decompressedSize(rawSize)
{
	if (own)
		data = cdata;
	else
	{
		data = new (std::nothrow) char[dataSize];
		if (data == nullptr)
			throw Exception("Out of memory.");
		// memcpy needs valid pointers even for zero bytes, so an empty block skips it.
		if (dataSize > 0)
			memcpy(data, cdata, dataSize);
	}
}

CompressedData::~CompressedData()
{
	delete[] data;
}

} // math
} // dido
