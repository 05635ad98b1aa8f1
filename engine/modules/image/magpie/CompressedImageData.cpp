/*
 * Builds a compressed image by asking each handler in turn whether it accepts the file and letting
 * the first that does parse it. The block that parse returns then belongs to this object, and the
 * destructor deletes it.
 */
#include "CompressedImageData.h"
#include "common/Exception.h"

namespace dido
{
namespace image
{
namespace magpie
{

CompressedImageData::CompressedImageData(const std::vector<CompressedFormatHandler *> &handlers, filesystem::FileData *filedata)
{
	CompressedFormatHandler *parser = nullptr;
	for (CompressedFormatHandler *h : handlers)
	{
		if (h->canParse(filedata))
		{
			parser = h;
			break;
		}
	}

	if (parser == nullptr)
		throw Exception("Could not parse compressed data: Unknown format.");

	data = parser->parse(filedata, dataImages, dataSize, format, sRGB);

	if (data == nullptr)
		throw Exception("Could not parse compressed data.");

	if (format == FORMAT_UNKNOWN)
	{
		// When a constructor throws, its own destructor does not run, so the block is freed here.
		delete[] data;
		data = nullptr;
		throw Exception("Could not parse compressed data: Unknown format.");
	}

	if (dataImages.empty() || dataSize == 0)
	{
		delete[] data;
		data = nullptr;
		throw Exception("Could not parse compressed data: No valid data?");
	}
}

CompressedImageData::~CompressedImageData()
{
	delete[] data;
}

} // magpie
} // image
} // dido
