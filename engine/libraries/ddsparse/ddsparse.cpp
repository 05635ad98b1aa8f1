/*
 * Finds where each mipmap level of a block-compressed DDS file lies in the caller's buffer.
 * Constructing a Parser runs the whole parse: isDDS checks the header, the format comes from the
 * FourCC or the DX10 extension, and parseTexData walks the levels from the largest down. Levels
 * point into the buffer, so it must outlive the Parser and its copies.
 */
#include "ddsparse.h"

#include <climits>
#include <cstring>

namespace dds
{

namespace
{

const size_t HEADER_END = 128; // magic + 124-byte header
const size_t DX10_HEADER_END = 148;
const uint32_t FLAG_FOURCC = 0x4;

// Built byte by byte as little-endian, so neither the alignment of p nor the host's byte order
// matters.
uint32_t read32(const uint8_t *p)
{
	return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

// Read the same way as the header fields, so the two compare equal on any host.
uint32_t fourCC(const char *code)
{
	return read32((const uint8_t *) code);
}

// The unnumbered entries count on from 70 to 84 and from 94 to 99, so their order matters.
enum Dxgi
{
	DXGI_BC1_TYPELESS = 70,
	DXGI_BC1_UNORM,
	DXGI_BC1_UNORM_SRGB,
	DXGI_BC2_TYPELESS,
	DXGI_BC2_UNORM,
	DXGI_BC2_UNORM_SRGB,
	DXGI_BC3_TYPELESS,
	DXGI_BC3_UNORM,
	DXGI_BC3_UNORM_SRGB,
	DXGI_BC4_TYPELESS,
	DXGI_BC4_UNORM,
	DXGI_BC4_SNORM,
	DXGI_BC5_TYPELESS,
	DXGI_BC5_UNORM,
	DXGI_BC5_SNORM,
	DXGI_BC6H_TYPELESS = 94,
	DXGI_BC6H_UF16,
	DXGI_BC6H_SF16,
	DXGI_BC7_TYPELESS,
	DXGI_BC7_UNORM,
	DXGI_BC7_UNORM_SRGB
};

// Typeless data is taken as the unsigned variant. The sRGB mark survives for BC7 alone; BC1 to BC3
// lose it here.
Format convertDxgi(uint32_t dxgi)
{
	switch (dxgi)
	{
	case DXGI_BC1_TYPELESS:
	case DXGI_BC1_UNORM:
	case DXGI_BC1_UNORM_SRGB:
		return FORMAT_DXT1;
	case DXGI_BC2_TYPELESS:
	case DXGI_BC2_UNORM:
	case DXGI_BC2_UNORM_SRGB:
		return FORMAT_DXT3;
	case DXGI_BC3_TYPELESS:
	case DXGI_BC3_UNORM:
	case DXGI_BC3_UNORM_SRGB:
		return FORMAT_DXT5;
	case DXGI_BC4_TYPELESS:
	case DXGI_BC4_UNORM:
		return FORMAT_BC4;
	case DXGI_BC4_SNORM:
		return FORMAT_BC4s;
	case DXGI_BC5_TYPELESS:
	case DXGI_BC5_UNORM:
		return FORMAT_BC5;
	case DXGI_BC5_SNORM:
		return FORMAT_BC5s;
	case DXGI_BC6H_TYPELESS:
	case DXGI_BC6H_UF16:
		return FORMAT_BC6H;
	case DXGI_BC6H_SF16:
		return FORMAT_BC6Hs;
	case DXGI_BC7_TYPELESS:
	case DXGI_BC7_UNORM:
		return FORMAT_BC7;
	case DXGI_BC7_UNORM_SRGB:
		return FORMAT_BC7srgb;
	default:
		return FORMAT_UNKNOWN;
	}
}

Format convertFourCC(uint32_t code)
{
	if (code == fourCC("DXT1"))
		return FORMAT_DXT1;
	if (code == fourCC("DXT3"))
		return FORMAT_DXT3;
	if (code == fourCC("DXT5"))
		return FORMAT_DXT5;
	if (code == fourCC("ATI1") || code == fourCC("BC4U"))
		return FORMAT_BC4;
	if (code == fourCC("BC4S"))
		return FORMAT_BC4s;
	if (code == fourCC("ATI2") || code == fourCC("BC5U"))
		return FORMAT_BC5;
	if (code == fourCC("BC5S"))
		return FORMAT_BC5s;
	return FORMAT_UNKNOWN;
}

} // anonymous

bool isDDS(const void *data, size_t size)
{
	const uint8_t *bytes = (const uint8_t *) data;
	if (bytes == nullptr || size < HEADER_END)
		return false;
	if (memcmp(bytes, "DDS ", 4) != 0 || read32(bytes + 4) != 124 || read32(bytes + 76) != 32)
		return false;
	// Callers read the extension at byte 128 onwards on the strength of this check.
	if (read32(bytes + 84) == fourCC("DX10") && size < DX10_HEADER_END)
		return false;
	return true;
}

bool isCompressedDDS(const void *data, size_t size)
{
	if (!isDDS(data, size))
		return false;

	const uint8_t *bytes = (const uint8_t *) data;
	if ((read32(bytes + 80) & FLAG_FOURCC) == 0)
		return false;

	uint32_t code = read32(bytes + 84);
	if (code == fourCC("DX10"))
	{
		uint32_t dxgi = read32(bytes + 128);
		// The same ranges as Dxgi. Dimension and array size are not looked at, so Parser may still
		// refuse a file accepted here.
		return (dxgi >= 70 && dxgi <= 84) || (dxgi >= 94 && dxgi <= 99);
	}
	return convertFourCC(code) != FORMAT_UNKNOWN;
}

Parser::Parser(const void *data, size_t size)
{
	parseData((const uint8_t *) data, size);
}

const Image *Parser::getImageData(size_t i) const
{
	return i < images.size() ? &images[i] : nullptr;
}

// Sides round up to whole 4x4 blocks: a 5x3 DXT1 level is 2 x 1 blocks of 8 bytes, 16 in all.
size_t Parser::parseImageSize(Format fmt, int width, int height)
{
	if (width < 1 || height < 1)
		return 0;

	size_t blockBytes;
	switch (fmt)
	{
	case FORMAT_DXT1:
	case FORMAT_BC4:
	case FORMAT_BC4s:
		blockBytes = 8;
		break;
	case FORMAT_UNKNOWN:
		return 0;
	default:
		blockBytes = 16;
		break;
	}

	// At most 2^29 blocks each way and 16 bytes a block: fits in 64 bits.
	uint64_t blocks = (((uint64_t) width + 3) / 4) * (((uint64_t) height + 3) / 4);
	uint64_t bytes = blocks * blockBytes;
	if (bytes > SIZE_MAX)
		return 0;
	return (size_t) bytes;
}

bool Parser::parseData(const uint8_t *data, size_t size)
{
	format = FORMAT_UNKNOWN;
	images.clear();

	if (!isDDS(data, size))
		return false;

	uint32_t height = read32(data + 12);
	uint32_t width = read32(data + 16);
	uint32_t levels = read32(data + 28);
	uint32_t flags = read32(data + 80);
	uint32_t code = read32(data + 84);

	if ((flags & FLAG_FOURCC) == 0)
		return false;

	size_t offset = HEADER_END;
	if (code == fourCC("DX10"))
	{
		if (size < DX10_HEADER_END)
			return false;
		uint32_t dxgi = read32(data + 128);
		uint32_t dimension = read32(data + 132);
		uint32_t arraySize = read32(data + 140);
		// Dimension 3 is a 2D texture; an unset dimension or array size, 0, passes too.
		if ((dimension != 3 && dimension != 0) || arraySize > 1)
			return false;
		format = convertDxgi(dxgi);
		offset = DX10_HEADER_END;
	}
	else
		format = convertFourCC(code);

	if (format == FORMAT_UNKNOWN)
		return false;

	return parseTexData(data + offset, size - offset, width, height, levels);
}

bool Parser::parseTexData(const uint8_t *data, size_t size, uint32_t width, uint32_t height, uint32_t levels)
{
	if (levels < 1)
		levels = 1;

	size_t offset = 0;
	for (uint32_t i = 0; i < levels; i++)
	{
		size_t bytes = 0;
		// A side too large for int leaves bytes at 0, which is refused below.
		if (width <= INT_MAX && height <= INT_MAX)
			bytes = parseImageSize(format, (int) width, (int) height);

		// Keeps offset within size, so the subtraction cannot wrap, and ends a huge level count
		// once the data runs out.
		if (bytes == 0 || bytes > size - offset)
		{
			// All levels or none; format stays set, so the level count tells whether the parse
			// worked.
			images.clear();
			return false;
		}

		Image img;
		img.width = (int) width;
		img.height = (int) height;
		img.dataSize = bytes;
		img.data = data + offset;
		images.push_back(img);

		offset += bytes;
		// Halves rounding down, but not below 1: 5x2, 2x1, 1x1.
		width = width > 1 ? width / 2 : 1;
		height = height > 1 ? height / 2 : 1;
	}
	return true;
}

} // dds
