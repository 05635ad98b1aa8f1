/*
 * Reads an ASTC texture file: a 16-byte header followed by one image's blocks. canParse tests the
 * length and the magic, and parse repeats that test before it reads a header field. The block
 * footprint then picks the format, and the image size in blocks gives the byte count that the file
 * must hold. The blocks are copied as they are into a new block that the caller owns.
 */
#include "ASTCHandler.h"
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
const uint32_t MAGIC = 0x5CA1AB13;

// Only an exact width and height match counts. A depth of 0 or 1 passes as flat, and a deeper
// block is unknown whatever its footprint.
CompressedImageData::Format convertFormat(uint32_t bw, uint32_t bh, uint32_t bd)
{
	typedef CompressedImageData F;
	static const struct
	{
		uint32_t w, h;
		F::Format format;
	} footprints[] = {
		{4, 4, F::FORMAT_ASTC_4x4}, {5, 4, F::FORMAT_ASTC_5x4}, {5, 5, F::FORMAT_ASTC_5x5},
		{6, 5, F::FORMAT_ASTC_6x5}, {6, 6, F::FORMAT_ASTC_6x6}, {8, 5, F::FORMAT_ASTC_8x5},
		{8, 6, F::FORMAT_ASTC_8x6}, {8, 8, F::FORMAT_ASTC_8x8}, {10, 5, F::FORMAT_ASTC_10x5},
		{10, 6, F::FORMAT_ASTC_10x6}, {10, 8, F::FORMAT_ASTC_10x8}, {10, 10, F::FORMAT_ASTC_10x10},
		{12, 10, F::FORMAT_ASTC_12x10}, {12, 12, F::FORMAT_ASTC_12x12},
	};

	if (bd > 1)
		return F::FORMAT_UNKNOWN;
	for (const auto &f : footprints)
		if (f.w == bw && f.h == bh)
			return f.format;
	return F::FORMAT_UNKNOWN;
}

} // anonymous

bool ASTCHandler::canParse(const filesystem::FileData *data)
{
	// The length is tested first, so the magic is never read from a shorter file; a bare header
	// with no blocks is refused too.
	return data->getSize() > HEADER_SIZE && readLE32((const uint8_t *) data->getData()) == MAGIC;
}

uint8_t *ASTCHandler::parse(filesystem::FileData *filedata, std::vector<CompressedImageData::SubImage> &images,
	size_t &dataSize, CompressedImageData::Format &format, bool &sRGB)
{
	if (!canParse(filedata))
		throw Exception("Could not decode compressed data (not an .astc file?)");

	const uint8_t *p = (const uint8_t *) filedata->getData();
	uint32_t bw = p[4], bh = p[5], bd = p[6];

	CompressedImageData::Format fmt = convertFormat(bw, bh, bd);
	if (fmt == CompressedImageData::FORMAT_UNKNOWN)
		throw Exception("Could not parse .astc file: unsupported ASTC format %dx%dx%d.", (int) bw, (int) bh, (int) bd);

	uint32_t sx = readLE24(p + 7);
	uint32_t sy = readLE24(p + 10);
	uint32_t sz = readLE24(p + 13);

	// A block depth of 0 stands for a flat 2-D block, as 1 does.
	uint64_t blocks, size;
	// Partial blocks at the edges count as whole ones: 100 x 50 x 1 in 8 x 8 blocks is 13 x 7 = 91
	// blocks, 1456 bytes.
	bool ok = mulChecked(ceilDiv(sx, bw), ceilDiv(sy, bh), blocks) && mulChecked(blocks, ceilDiv(sz, bd > 0 ? bd : 1), blocks)
		&& mulChecked(blocks, 16, size);
	// The subtraction cannot wrap, as canParse has already required more than HEADER_SIZE bytes.
	if (!ok || filedata->getSize() - HEADER_SIZE < size)
		throw Exception("Could not parse .astc file: file is too small.");

	std::unique_ptr<uint8_t[]> mem = allocateBlock(size);
	memcpy(mem.get(), p + HEADER_SIZE, (size_t) size);

	CompressedImageData::SubImage sub;
	sub.width = (int) sx;
	sub.height = (int) sy;
	sub.size = (size_t) size;
	sub.data = mem.get();
	images.clear();
	images.push_back(sub);

	dataSize = (size_t) size;
	format = fmt;
	sRGB = false;
	return mem.release();
}

} // magpie
} // image
} // dido
