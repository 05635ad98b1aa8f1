#pragma once

#include "common/Data.h"
#include "common/StringMap.h"

#include <cstdint>
#include <vector>

namespace dido
{
namespace image
{

// Texture data already in a GPU block-compression format: one block with
// every mipmap level, largest first.
class CompressedImageData : public Data
{
public:
	enum Format
	{
		FORMAT_UNKNOWN,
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
		FORMAT_PVR1_RGB2,
		FORMAT_PVR1_RGB4,
		FORMAT_PVR1_RGBA2,
		FORMAT_PVR1_RGBA4,
		FORMAT_ETC1,
		FORMAT_ETC2_RGB,
		FORMAT_ETC2_RGBA,
		FORMAT_ETC2_RGBA1,
		FORMAT_EAC_R,
		FORMAT_EAC_Rs,
		FORMAT_EAC_RG,
		FORMAT_EAC_RGs,
		FORMAT_ASTC_4x4,
		FORMAT_ASTC_5x4,
		FORMAT_ASTC_5x5,
		FORMAT_ASTC_6x5,
		FORMAT_ASTC_6x6,
		FORMAT_ASTC_8x5,
		FORMAT_ASTC_8x6,
		FORMAT_ASTC_8x8,
		FORMAT_ASTC_10x5,
		FORMAT_ASTC_10x6,
		FORMAT_ASTC_10x8,
		FORMAT_ASTC_10x10,
		FORMAT_ASTC_12x10,
		FORMAT_ASTC_12x12,
		FORMAT_MAX_ENUM
	};

	// One mipmap level: a view into the block.
	struct SubImage
	{
		int width;
		int height;
		size_t size;
		uint8_t *data;
	};

	CompressedImageData();
	virtual ~CompressedImageData();

	void *getData() const override;
	size_t getSize() const override;

	int getMipmapCount() const;

	// Levels are 0-based; a missing one throws "Mipmap level %d does not exist" (1-based).
	int getWidth(int miplevel) const;
	int getHeight(int miplevel) const;
	size_t getSize(int miplevel) const;
	void *getData(int miplevel) const;

	Format getFormat() const;
	bool isSRGB() const;

	static bool getConstant(const char *in, Format &out);
	static bool getConstant(Format in, const char *&out);

protected:
	void checkMipmapLevelExists(int miplevel) const;

	Format format;
	bool sRGB;
	uint8_t *data;
	size_t dataSize;
	std::vector<SubImage> dataImages;

private:
	static StringMap<Format, FORMAT_MAX_ENUM>::Entry formatEntries[];
	static StringMap<Format, FORMAT_MAX_ENUM> formats;
};

} // image
} // dido
