/*
 * Turns a compressed DDS file into one contiguous block of mipmap levels, with ddsparse reading
 * the container. parse first bounds the level count, then maps the format, adds up the level sizes
 * and copies each level behind the last. The SubImage entries point into that block, so they are
 * valid only as long as the caller keeps it.
 */
#include "DDSHandler.h"
#include "containers.h"
#include "modules/filesystem/FileData.h"

#include <ddsparse/ddsparse.h>

#include <cstring>

namespace dido
{
namespace image
{
namespace magpie
{

bool DDSHandler::canParse(const filesystem::FileData *data)
{
	return dds::isCompressedDDS(data->getData(), data->getSize());
}

// Only BC7srgb sets sRGB; it shares FORMAT_BC7 with the linear variant, so the flag is all that
// tells the two apart.
CompressedImageData::Format DDSHandler::convertFormat(int ddsFormat, bool &sRGB)
{
	sRGB = false;
	switch (ddsFormat)
	{
	case dds::FORMAT_DXT1:
		return CompressedImageData::FORMAT_DXT1;
	case dds::FORMAT_DXT3:
		return CompressedImageData::FORMAT_DXT3;
	case dds::FORMAT_DXT5:
		return CompressedImageData::FORMAT_DXT5;
	case dds::FORMAT_BC4:
		return CompressedImageData::FORMAT_BC4;
	case dds::FORMAT_BC4s:
		return CompressedImageData::FORMAT_BC4s;
	case dds::FORMAT_BC5:
		return CompressedImageData::FORMAT_BC5;
	case dds::FORMAT_BC5s:
		return CompressedImageData::FORMAT_BC5s;
	case dds::FORMAT_BC6H:
		return CompressedImageData::FORMAT_BC6H;
	case dds::FORMAT_BC6Hs:
		return CompressedImageData::FORMAT_BC6Hs;
	case dds::FORMAT_BC7:
		return CompressedImageData::FORMAT_BC7;
	case dds::FORMAT_BC7srgb:
		sRGB = true;
		return CompressedImageData::FORMAT_BC7;
	default:
		return CompressedImageData::FORMAT_UNKNOWN;
	}
}

uint8_t *DDSHandler::parse(filesystem::FileData *filedata, std::vector<CompressedImageData::SubImage> &images,
	size_t &dataSize, CompressedImageData::Format &format, bool &sRGB)
{
	if (!dds::isDDS(filedata->getData(), filedata->getSize()))
		throw Exception("Could not decode compressed data (not a DDS file?)");

	images.clear();
	dataSize = 0;

	// A chain longer than the size allows is refused before the parser walks it.
	const uint8_t *header = (const uint8_t *) filedata->getData();
	// In a DDS header the level count is at byte 28, the width at 16 and the height at 12.
	if (containers::readLE32(header + 28) > containers::maxMipmapLevels(containers::readLE32(header + 16), containers::readLE32(header + 12)))
		throw Exception("Could not parse compressed data: Too many mipmap levels.");

	// Declared outside the try so that the catch can delete it.
	uint8_t *block = nullptr;
	try
	{
		dds::Parser parser(filedata->getData(), filedata->getSize());

		bool srgb = false;
		CompressedImageData::Format fmt = convertFormat(parser.getFormat(), srgb);
		if (fmt == CompressedImageData::FORMAT_UNKNOWN)
			throw Exception("Could not parse compressed data: Unsupported format.");
		if (parser.getMipmapCount() == 0)
			throw Exception("Could not parse compressed data: No readable texture data.");

		// The first pass sizes the block and the second fills it. Three levels of 32, 8 and 8
		// bytes give a total of 48 and offsets 0, 32 and 40.
		size_t total = 0;
		for (size_t i = 0; i < parser.getMipmapCount(); i++)
			total += parser.getImageData(i)->dataSize;

		block = new uint8_t[total];
		dataSize = total;

		size_t offset = 0;
		for (size_t i = 0; i < parser.getMipmapCount(); i++)
		{
			const dds::Image *img = parser.getImageData(i);
			// The copy leaves the result independent of the parser, which is destroyed at the end
			// of the try.
			memcpy(block + offset, img->data, img->dataSize);

			CompressedImageData::SubImage sub;
			sub.width = img->width;
			sub.height = img->height;
			sub.size = img->dataSize;
			sub.data = block + offset;
			images.push_back(sub);

			offset += img->dataSize;
		}

		// Set last, so a failed parse leaves the caller's format and colour space as they were.
		format = fmt;
		sRGB = srgb;
	}
	catch (std::exception &e)
	{
		// The list is emptied along with the block, or its entries would point at freed memory. If
		// the failure came before the allocation, block is still null and the delete does nothing.
		delete[] block;
		images.clear();
		dataSize = 0;
		// The text goes through "%s" so that a percent sign in it is not read as a format.
		throw Exception("%s", e.what());
	}

	return block;
}

} // magpie
} // image
} // dido
