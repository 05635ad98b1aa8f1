/*
 * Reads a KTX 1 file of either byte order into one block of mipmap levels. parse checks the
 * header, then walks the file once to locate and bounds-check every level, and only then allocates
 * and copies in a second walk. The outputs are written after all checks have passed, so a refused
 * file leaves them untouched. Only single 2-D textures are taken: no arrays, volumes or cubemaps.
 */
#include "KTXHandler.h"
#include "containers.h"
#include "modules/filesystem/FileData.h"

#include <algorithm>
#include <climits>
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

const size_t HEADER_SIZE = 64;
const uint8_t IDENTIFIER[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
// The file stores one known number in its writer's byte order. Read as little-endian it gives the
// first value for a little-endian file and the second for a big-endian one, whose fields must then
// be swapped.
const uint32_t ENDIAN_NATIVE = 0x04030201;
const uint32_t ENDIAN_SWAPPED = 0x01020304;

CompressedImageData::Format convertFormat(uint32_t glformat, bool &sRGB)
{
	typedef CompressedImageData F;
	sRGB = false;

	// Both ASTC ranges are 14 consecutive codes, linear here and sRGB below, and rely on the
	// engine's ASTC formats standing in the same order. 0x93B4 and 0x93D4 both give
	// FORMAT_ASTC_4x4 + 4 and differ only in sRGB.
	if (glformat >= 0x93B0 && glformat <= 0x93BD)
		return (F::Format) (F::FORMAT_ASTC_4x4 + (glformat - 0x93B0));
	if (glformat >= 0x93D0 && glformat <= 0x93DD)
	{
		sRGB = true;
		return (F::Format) (F::FORMAT_ASTC_4x4 + (glformat - 0x93D0));
	}

	switch (glformat)
	{
	case 0x83F0: return F::FORMAT_DXT1;
	case 0x83F2: return F::FORMAT_DXT3;
	case 0x83F3: return F::FORMAT_DXT5;
	case 0x8C4C: sRGB = true; return F::FORMAT_DXT1;
	case 0x8C4E: sRGB = true; return F::FORMAT_DXT3;
	case 0x8C4F: sRGB = true; return F::FORMAT_DXT5;
	case 0x8C00: return F::FORMAT_PVR1_RGB4;
	case 0x8C01: return F::FORMAT_PVR1_RGB2;
	case 0x8C02: return F::FORMAT_PVR1_RGBA4;
	case 0x8C03: return F::FORMAT_PVR1_RGBA2;
	case 0x8D64: return F::FORMAT_ETC1;
	case 0x8DBB: return F::FORMAT_BC4;
	case 0x8DBC: return F::FORMAT_BC4s;
	case 0x8DBD: return F::FORMAT_BC5;
	case 0x8DBE: return F::FORMAT_BC5s;
	case 0x8E8C: return F::FORMAT_BC7;
	case 0x8E8D: sRGB = true; return F::FORMAT_BC7;
	case 0x8E8E: return F::FORMAT_BC6Hs;
	case 0x8E8F: return F::FORMAT_BC6H;
	case 0x9270: return F::FORMAT_EAC_R;
	case 0x9271: return F::FORMAT_EAC_Rs;
	case 0x9272: return F::FORMAT_EAC_RG;
	case 0x9273: return F::FORMAT_EAC_RGs;
	case 0x9274: return F::FORMAT_ETC2_RGB;
	case 0x9275: sRGB = true; return F::FORMAT_ETC2_RGB;
	case 0x9276: return F::FORMAT_ETC2_RGBA1;
	case 0x9277: sRGB = true; return F::FORMAT_ETC2_RGBA1;
	case 0x9278: return F::FORMAT_ETC2_RGBA;
	case 0x9279: sRGB = true; return F::FORMAT_ETC2_RGBA;
	default: return F::FORMAT_UNKNOWN;
	}
}

} // anonymous

bool KTXHandler::canParse(const filesystem::FileData *data)
{
	// A whole 64-byte header must be there, as parse reads its fields without testing the length
	// again.
	if (data->getSize() <= 63)
		return false;
	const uint8_t *p = (const uint8_t *) data->getData();
	if (memcmp(p, IDENTIFIER, sizeof(IDENTIFIER)) != 0)
		return false;
	uint32_t endian = readLE32(p + 12);
	return endian == ENDIAN_NATIVE || endian == ENDIAN_SWAPPED;
}

uint8_t *KTXHandler::parse(filesystem::FileData *filedata, std::vector<CompressedImageData::SubImage> &images,
	size_t &dataSize, CompressedImageData::Format &format, bool &sRGB)
{
	if (!canParse(filedata))
		throw Exception("Could not decode compressed data (not a KTX file?)");

	const uint8_t *p = (const uint8_t *) filedata->getData();
	const uint64_t fileSize = filedata->getSize();
	const bool swap = readLE32(p + 12) == ENDIAN_SWAPPED;
	// Reads a 32-bit field in the file's own byte order. It does no range check, so the caller
	// must know that four bytes exist at the offset.
	auto field = [&](uint64_t offset)
	{
		uint32_t v = readLE32(p + offset);
		return swap ? __builtin_bswap32(v) : v;
	};

	bool srgb = false;
	CompressedImageData::Format fmt = convertFormat(field(28), srgb);
	if (fmt == CompressedImageData::FORMAT_UNKNOWN)
		throw Exception("Unsupported image format in KTX file.");

	const uint32_t width = field(36);
	const uint32_t height = field(40);
	// Sizes travel on as ints; a larger one would be cut and its level count with it.
	if (width > INT_MAX || height > INT_MAX)
		throw Exception("Could not parse KTX file: image too large.");
	// Any array count is refused, even 1, while a depth or face count of 0 or 1 passes below as a
	// plain texture.
	if (field(48) != 0)
		throw Exception("Texture arrays in KTX files are not supported.");
	if (field(44) > 1)
		throw Exception("3D textures in KTX files are not supported.");
	if (field(52) > 1)
		throw Exception("Cubemap textures in KTX files are not supported.");

	uint32_t levels = field(56);
	// A count of 0 asks the loader to generate mipmaps; the file still holds the base level, so
	// one is read.
	if (levels == 0)
		levels = 1;
	if (levels > maxMipmapLevels(width, height))
		throw Exception("Could not parse KTX file: too many mipmap levels.");

	struct Level
	{
		uint64_t fileOffset;
		uint64_t size;
	};
	std::vector<Level> found;

	// Each level's size field and data must lie inside the file; in the
	// block a level takes its size rounded up to a multiple of 4.
	uint64_t offset = HEADER_SIZE + (uint64_t) field(60);
	uint64_t total = 0;
	for (uint32_t i = 0; i < levels; i++)
	{
		// The first test keeps the subtraction from wrapping when the previous step has moved
		// offset past the end of the file.
		if (offset > fileSize || fileSize - offset < 4)
			throw Exception("Could not parse KTX file: unexpected EOF.");
		uint64_t size = field(offset);
		if (fileSize - offset - 4 < size)
			throw Exception("Could not parse KTX file: unexpected EOF.");

		found.push_back({offset + 4, size});
		// A level of 10 bytes takes 12 in the block, and offset moves on by 16 with its size
		// field. Only the 10 bytes are checked against the file, so the last level may lack its
		// padding.
		uint64_t rounded = (size + 3) & ~(uint64_t) 3;
		total += rounded;
		offset += 4 + rounded;
	}

	// Zeroed: the padding between levels is part of the block scripts can read.
	std::unique_ptr<uint8_t[]> mem = allocateBlock(total, true);

	images.clear();
	uint64_t blockOffset = 0;
	uint32_t w = width, h = height;
	for (const Level &l : found)
	{
		memcpy(mem.get() + blockOffset, p + l.fileOffset, (size_t) l.size);

		CompressedImageData::SubImage sub;
		// The halved sizes reach 0 on the shorter side first and count as 1 there: 8 x 2 gives 8 x
		// 2, 4 x 1, 2 x 1 and 1 x 1.
		sub.width = (int) std::min<uint32_t>(w > 1 ? w : 1, INT_MAX);
		sub.height = (int) std::min<uint32_t>(h > 1 ? h : 1, INT_MAX);
		// The size without padding, so it can be less than the distance to the next level.
		sub.size = (size_t) l.size;
		sub.data = mem.get() + blockOffset;
		images.push_back(sub);

		// Must round as the first walk did, or the levels would not fit the total allocated.
		blockOffset += (l.size + 3) & ~(uint64_t) 3;
		w >>= 1;
		h >>= 1;
	}

	dataSize = (size_t) total;
	format = fmt;
	sRGB = srgb;
	return mem.release();
}

} // magpie
} // image
} // dido
