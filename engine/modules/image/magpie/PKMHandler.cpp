/*
 * Reads a PKM file, which holds a single ETC or EAC level behind a 16-byte header. parse repeats
 * canParse's test, looks the format up by the header's type number and copies everything after the
 * header into a block that the caller owns.
 */
#include "PKMHandler.h"
#include "containers.h"
#include "modules/filesystem/FileData.h"

#include <cstring>

namespace dido
{
namespace image
{
namespace magpie
{

using namespace containers;

namespace
{

const size_t HEADER_SIZE = 16;

} // anonymous

bool PKMHandler::canParse(const filesystem::FileData *data)
{
	if (data->getSize() <= HEADER_SIZE)
		return false;
	const uint8_t *p = (const uint8_t *) data->getData();
	return memcmp(p, "PKM ", 4) == 0 && (p[4] == '1' || p[4] == '2') && p[5] == '0';
}

uint8_t *PKMHandler::parse(filesystem::FileData *filedata, std::vector<CompressedImageData::SubImage> &images,
	size_t &dataSize, CompressedImageData::Format &format, bool &sRGB)
{
	if (!canParse(filedata))
		throw Exception("Could not decode compressed data (not a PKM file?)");

	typedef CompressedImageData F;
	// Indexed by the type field, so the order is fixed by the file format; types 2 and 3 share one
	// engine format.
	static const F::Format formats[9] = {
		F::FORMAT_ETC1, F::FORMAT_ETC2_RGB, F::FORMAT_ETC2_RGBA, F::FORMAT_ETC2_RGBA,
		F::FORMAT_ETC2_RGBA1, F::FORMAT_EAC_R, F::FORMAT_EAC_RG, F::FORMAT_EAC_Rs, F::FORMAT_EAC_RGs,
	};

	const uint8_t *p = (const uint8_t *) filedata->getData();
	// PKM header fields are big-endian.
	uint16_t type = readBE16(p + 6);
	if (type >= 9)
		throw Exception("Could not parse PKM file: unsupported texture format.");

	size_t size = filedata->getSize() - HEADER_SIZE;
	std::unique_ptr<uint8_t[]> mem = allocateBlock(size);
	memcpy(mem.get(), p + HEADER_SIZE, size);

	CompressedImageData::SubImage sub;
	// Bytes 12 and 14 hold the image's real size; the pair before them is rounded up to whole 4 x
	// 4 blocks.
	sub.width = readBE16(p + 12);
	sub.height = readBE16(p + 14);
	sub.size = size;
	sub.data = mem.get();
	images.clear();
	images.push_back(sub);

	dataSize = size;
	format = formats[type];
	sRGB = false;
	return mem.release();
}

} // magpie
} // image
} // dido
