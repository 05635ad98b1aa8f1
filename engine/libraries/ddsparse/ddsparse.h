#pragma once

// Reads the level layout of block-compressed DirectDraw Surface files in
// place; the bytes stay the caller's.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dds
{

enum Format
{
	FORMAT_DXT1,
	FORMAT_DXT3,
	FORMAT_DXT5,
	FORMAT_BC4,
	FORMAT_BC4s,
	FORMAT_BC5,
	FORMAT_BC5s,
	FORMAT_BC6H,
	FORMAT_BC6Hs,
	FORMAT_BC7,
	FORMAT_BC7srgb,
	FORMAT_UNKNOWN
};

// One mipmap level: a view into the parsed bytes.
struct Image
{
	int width = 0;
	int height = 0;
	size_t dataSize = 0;
	const uint8_t *data = nullptr;
};

// Header, magic and size checks, without looking at the format.
bool isDDS(const void *data, size_t size);

// isDDS plus a block-compressed format this parser knows.
bool isCompressedDDS(const void *data, size_t size);

class Parser
{
public:
	Parser(const void *data, size_t size);
	Parser(const Parser &other) = default;
	Parser &operator=(const Parser &other) = default;

	Format getFormat() const { return format; }

	// Null past the last level.
	const Image *getImageData(size_t i) const;
	size_t getMipmapCount() const { return images.size(); }

	// Bytes of one level; 0 for an empty size or an unknown format.
	static size_t parseImageSize(Format format, int width, int height);

private:
	bool parseData(const uint8_t *data, size_t size);
	bool parseTexData(const uint8_t *data, size_t size, uint32_t width, uint32_t height, uint32_t levels);

	std::vector<Image> images;
	Format format = FORMAT_UNKNOWN;
};

} // dds
