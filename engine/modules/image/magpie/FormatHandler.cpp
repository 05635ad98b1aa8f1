/*
 * Gives a codec its defaults: it accepts nothing, and its decode and encode throw. A subclass
 * overrides a test together with the matching operation.
 */
#include "FormatHandler.h"
#include "common/Exception.h"

namespace dido
{
namespace image
{
namespace magpie
{

FormatHandler::FormatHandler()
{
}

FormatHandler::~FormatHandler()
{
}

bool FormatHandler::canDecode(filesystem::FileData *)
{
	return false;
}

bool FormatHandler::canEncode(ImageData::EncodedFormat)
{
	return false;
}

FormatHandler::DecodedImage FormatHandler::decode(filesystem::FileData *)
{
	throw Exception("Image decoding is not implemented for this format backend.");
}

FormatHandler::EncodedBytes FormatHandler::encode(const DecodedImage &, ImageData::EncodedFormat)
{
	throw Exception("Image encoding is not implemented for this format backend.");
}

void FormatHandler::free(uint8_t *mem)
{
	// Fits new[] blocks only; a decoder that allocates with malloc must override this, as
	// PNGHandler does.
	delete[] mem;
}

} // magpie
} // image
} // dido
