#pragma once

#include "Compressor.h"
#include "common/Data.h"

#include <cstddef>

namespace dido
{
namespace math
{

// Compressed bytes with their format and the size they decompress to.
class CompressedData : public Data
{
public:
	// With own set the array (new[]) is adopted, otherwise copied.
	CompressedData(Compressor::Format format, char *cdata, size_t compressedSize, size_t rawSize, bool own = true);
	virtual ~CompressedData();

	void *getData() const override { return data; }
	size_t getSize() const override { return dataSize; }

	Compressor::Format getFormat() const { return format; }
	size_t getDecompressedSize() const { return decompressedSize; }

private:
	CompressedData(const CompressedData &) = delete;
	CompressedData &operator=(const CompressedData &) = delete;

	Compressor::Format format;
	char *data;
	size_t dataSize;
	size_t decompressedSize;
};

} // math
} // dido
