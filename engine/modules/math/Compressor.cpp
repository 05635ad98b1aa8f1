/*
 * Hands out the shared compressor for a format and maps format names to values and back.
 */
#include "Compressor.h"
#include "LZ4Compressor.h"
#include "zlibCompressor.h"

namespace dido
{
namespace math
{

Compressor *Compressor::getCompressor(Format format)
{
	// Never destroyed: Lua threads may still compress while the process exits.
	static LZ4Compressor &lz4compressor = *new LZ4Compressor;
	static zlibCompressor &zlibcompressor = *new zlibCompressor;

	// LZ4 is asked first; a format that neither supports gives null, which callers must test for.
	if (lz4compressor.isSupported(format))
		return &lz4compressor;
	if (zlibcompressor.isSupported(format))
		return &zlibcompressor;
	return nullptr;
}

bool Compressor::getConstant(const char *in, Format &out)
{
	return formatNames.find(in, out);
}

bool Compressor::getConstant(Format in, const char *&out)
{
	return formatNames.find(in, out);
}

StringMap<Compressor::Format, Compressor::FORMAT_MAX_ENUM>::Entry Compressor::formatEntries[] =
{
	{ "lz4", FORMAT_LZ4 },
	{ "zlib", FORMAT_ZLIB },
	{ "gzip", FORMAT_GZIP },
};

// Must stay below formatEntries: objects in one file are initialised in the order of their
// definitions, and this one is built from that array.
StringMap<Compressor::Format, Compressor::FORMAT_MAX_ENUM> Compressor::formatNames(Compressor::formatEntries);

} // math
} // dido
