#include "PVRHandler.h"
#include "containers.h"
#include "modules/filesystem/FileData.h"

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

const size_t HEADER_SIZE = 52;
const uint32_t VERSION_V3 = 0x03525650;
const uint32_t VERSION_V3_SWAPPED = 0x50565203;

// The fields both header versions share, in host order.
struct Header
{
	uint32_t formatId = 0;
	uint32_t colourSpace = 0;
	uint32_t channelType = 0;
	uint32_t width = 0;
	uint32_t height = 0;
	uint32_t depth = 1;
	uint32_t mipmaps = 0;
	uint32_t metadataSize = 0;
	bool legacy = false;
};

bool isLegacyTag(const uint8_t *p)
{
	return memcmp(p + 44, "PVR!", 4) == 0 || memcmp(p + 44, "!RVP", 4) == 0;
}

// Reads a 32-bit field in the file's byte order.
struct Reader
{
	const uint8_t *p;
	bool swap;

	uint32_t u32(size_t offset) const
	{
		uint32_t v = readLE32(p + offset);
		return swap ? __builtin_bswap32(v) : v;
	}

	// Swapped as one 64-bit value: its halves trade places too.
	uint64_t u64(size_t offset) const
	{
		uint64_t v = readLE64(p + offset);
		return swap ? __builtin_bswap64(v) : v;
	}
};

Header readHeader(const uint8_t *p)
{
	Header h;
	uint32_t version = readLE32(p);
	if (version == VERSION_V3 || version == VERSION_V3_SWAPPED)
	{
		Reader r{p, version == VERSION_V3_SWAPPED};
		h.formatId = (uint32_t) (r.u64(8) & 0xFFFFFFFF);
		h.colourSpace = r.u32(16);
		h.channelType = r.u32(20);
		h.height = r.u32(24);
		h.width = r.u32(28);
		h.depth = r.u32(32);
		h.mipmaps = r.u32(44);
		h.metadataSize = r.u32(48);
		return h;
	}

	Reader r{p, memcmp(p + 44, "!RVP", 4) == 0};
	h.legacy = true;
	h.height = r.u32(4);
	h.width = r.u32(8);
	h.mipmaps = r.u32(12);

	switch (r.u32(16) & 0xFF)
	{
	case 24: h.formatId = 1; break; // PVRTC 2 bpp
	case 25: h.formatId = 3; break; // PVRTC 4 bpp
	case 32: h.formatId = 7; break; // DXT1
	case 34: h.formatId = 9; break; // DXT3
	case 36: h.formatId = 11; break; // DXT5
	case 54: h.formatId = 6; break; // ETC1
	default: h.formatId = UINT32_MAX; break;
	}
	return h;
}

CompressedImageData::Format convertFormat(uint32_t id, uint32_t channelType)
{
	typedef CompressedImageData F;
	// Signed normalized byte, short and int; signed float for BC6H, whose
	// signed form is a float format.
	bool snorm = channelType == 1 || channelType == 5 || channelType == 9;
	bool sfloat = channelType == 12;

	switch (id)
	{
	case 0: return F::FORMAT_PVR1_RGB2;
	case 1: return F::FORMAT_PVR1_RGBA2;
	case 2: return F::FORMAT_PVR1_RGB4;
	case 3: return F::FORMAT_PVR1_RGBA4;
	case 6: return F::FORMAT_ETC1;
	case 7: return F::FORMAT_DXT1;
	case 9: return F::FORMAT_DXT3;
	case 11: return F::FORMAT_DXT5;
	case 12: return snorm ? F::FORMAT_BC4s : F::FORMAT_BC4;
	case 13: return snorm ? F::FORMAT_BC5s : F::FORMAT_BC5;
	case 14: return snorm || sfloat ? F::FORMAT_BC6Hs : F::FORMAT_BC6H;
	case 15: return F::FORMAT_BC7;
	case 22: return F::FORMAT_ETC2_RGB;
	case 23: return F::FORMAT_ETC2_RGBA;
	case 24: return F::FORMAT_ETC2_RGBA1;
	case 25: return snorm ? F::FORMAT_EAC_Rs : F::FORMAT_EAC_R;
	case 26: return snorm ? F::FORMAT_EAC_RGs : F::FORMAT_EAC_RG;
	default: break;
	}

	if (id >= 27 && id <= 40)
		return (F::Format) (F::FORMAT_ASTC_4x4 + (id - 27));

	return F::FORMAT_UNKNOWN;
}

struct BlockInfo
{
	uint32_t width;
	uint32_t height;
	uint32_t bitsPerPixel;
	bool astc;
};

BlockInfo blockInfo(uint32_t id)
{
	static const uint8_t astcFootprints[14][2] = {
		{4, 4}, {5, 4}, {5, 5}, {6, 5}, {6, 6}, {8, 5}, {8, 6},
		{8, 8}, {10, 5}, {10, 6}, {10, 8}, {10, 10}, {12, 10}, {12, 12},
	};

	if (id >= 27 && id <= 40)
		return {astcFootprints[id - 27][0], astcFootprints[id - 27][1], 0, true};

	switch (id)
	{
	case 0:
	case 1:
		return {16, 8, 2, false};
	case 2:
	case 3:
		return {8, 8, 4, false};
	case 6:
	case 7:
	case 12:
	case 22:
	case 24:
	case 25:
		return {4, 4, 4, false};
	default:
		return {4, 4, 8, false};
	}
}

// Bytes of one level; false when the size does not fit in 64 bits.
bool levelSize(const BlockInfo &b, uint64_t w, uint64_t h, uint64_t d, uint64_t &out)
{
	uint64_t blocks;
	if (!mulChecked(ceilDiv(w, b.width), ceilDiv(h, b.height), blocks) || !mulChecked(blocks, d, blocks))
		return false;
	if (b.astc)
		return mulChecked(blocks, 16, out);
	// A whole block holds bw x bh x bpp bits, always a whole number of bytes.
	return mulChecked(blocks, (uint64_t) b.width * b.height * b.bitsPerPixel / 8, out);
}

struct Level
{
	uint32_t width;
	uint32_t height;
	uint64_t size;
};

// The levels of a count that fit in the available bytes, or false. Stops as
// soon as the running total passes what the file holds.
bool layoutLevels(const Header &h, const BlockInfo &b, uint64_t count, uint64_t available, std::vector<Level> &levels)
{
	levels.clear();
	uint64_t w = h.width, hh = h.height, d = h.depth;
	uint64_t total = 0;
	for (uint64_t i = 0; i < count; i++)
	{
		Level level;
		level.width = (uint32_t) (w > 1 ? w : 1);
		level.height = (uint32_t) (hh > 1 ? hh : 1);
		uint64_t depth = d > 1 ? d : 1;
		if (level.width > INT_MAX || level.height > INT_MAX)
			return false;
		if (!levelSize(b, level.width, level.height, depth, level.size) || !addChecked(total, level.size, total)
			|| total > available)
			return false;
		levels.push_back(level);
		w >>= 1;
		hh >>= 1;
		d >>= 1;
	}
	return true;
}

} // anonymous

bool PVRHandler::canParse(const filesystem::FileData *data)
{
	if (data->getSize() <= 51)
		return false;
	const uint8_t *p = (const uint8_t *) data->getData();
	uint32_t version = readLE32(p);
	return version == VERSION_V3 || version == VERSION_V3_SWAPPED || isLegacyTag(p);
}

uint8_t *PVRHandler::parse(filesystem::FileData *filedata, std::vector<CompressedImageData::SubImage> &images,
	size_t &dataSize, CompressedImageData::Format &format, bool &sRGB)
{
	if (!canParse(filedata))
		throw Exception("Could not decode compressed data (not a PVR file?)");

	const uint8_t *p = (const uint8_t *) filedata->getData();
	const uint64_t fileSize = filedata->getSize();
	Header h = readHeader(p);

	if (!h.legacy && h.depth > 1)
		throw Exception("Image depths greater than 1 in PVR files are unsupported.");

	CompressedImageData::Format fmt = convertFormat(h.formatId, h.channelType);
	if (fmt == CompressedImageData::FORMAT_UNKNOWN)
		throw Exception("Could not parse PVR file: unsupported image format.");

	const uint64_t dataStart = HEADER_SIZE + (uint64_t) h.metadataSize;
	const uint64_t available = fileSize >= dataStart ? fileSize - dataStart : 0;
	const BlockInfo block = blockInfo(h.formatId);

	// A count beyond the chain the size allows is refused before any level is laid out.
	const uint64_t maxLevels = maxMipmapLevels(h.width, h.height);
	std::vector<Level> levels;
	bool fits = false;
	if (h.legacy)
	{
		// The legacy count usually leaves out the top level: take n + 1 levels
		// when the file holds them, else n (at least one).
		uint64_t n = h.mipmaps > 0 ? h.mipmaps : 1;
		if (n > maxLevels)
			throw Exception("Could not parse PVR file: too many mipmap levels.");
		if ((uint64_t) h.mipmaps + 1 <= maxLevels)
			fits = fileSize >= dataStart && layoutLevels(h, block, (uint64_t) h.mipmaps + 1, available, levels);
		if (!fits)
			fits = fileSize >= dataStart && layoutLevels(h, block, n, available, levels);
	}
	else
	{
		if (h.mipmaps > maxLevels)
			throw Exception("Could not parse PVR file: too many mipmap levels.");
		fits = fileSize >= dataStart && layoutLevels(h, block, h.mipmaps, available, levels);
	}

	if (!fits)
		throw Exception("Could not parse PVR file: invalid size calculation.");

	uint64_t total = 0;
	for (const Level &l : levels)
		total += l.size;

	std::unique_ptr<uint8_t[]> mem = allocateBlock(total);

	images.clear();
	uint64_t offset = 0;
	for (const Level &l : levels)
	{
		memcpy(mem.get() + offset, p + dataStart + offset, (size_t) l.size);

		CompressedImageData::SubImage sub;
		sub.width = (int) l.width;
		sub.height = (int) l.height;
		sub.size = (size_t) l.size;
		sub.data = mem.get() + offset;
		images.push_back(sub);

		offset += l.size;
	}

	dataSize = (size_t) total;
	format = fmt;
	sRGB = !h.legacy && h.colourSpace == 1;
	return mem.release();
}

} // magpie
} // image
} // dido
