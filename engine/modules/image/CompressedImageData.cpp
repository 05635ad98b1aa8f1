/*
 * Keeps compressed pixel data as one block plus a list of views, one per mipmap level, and answers
 * questions about either. The constructor leaves the object empty, and derived classes can fill
 * the protected fields. Level queries pass one range check before the list is indexed. Format
 * names are translated both ways through a single table.
 */
#include "CompressedImageData.h"
#include "common/Exception.h"

namespace dido
{
namespace image
{

// With no levels in the list, a fresh object reports a mipmap count of 0 and every level query
// throws.
CompressedImageData::CompressedImageData()
	: format(FORMAT_UNKNOWN)
	, sRGB(false)
	, data(nullptr)
	, dataSize(0)
{
}

// Frees nothing: data is a raw pointer, so its release is left to whoever allocated the block.
CompressedImageData::~CompressedImageData()
{
}

void *CompressedImageData::getData() const
{
	return data;
}

size_t CompressedImageData::getSize() const
{
	return dataSize;
}

int CompressedImageData::getMipmapCount() const
{
	return (int) dataImages.size();
}

void CompressedImageData::checkMipmapLevelExists(int miplevel) const
{
	// With three levels, 0 to 2 pass, while 3 throws and is reported as level 4.
	if (miplevel < 0 || miplevel >= (int) dataImages.size())
		throw Exception("Mipmap level %d does not exist", miplevel + 1);
}

int CompressedImageData::getWidth(int miplevel) const
{
	checkMipmapLevelExists(miplevel);
	return dataImages[miplevel].width;
}

int CompressedImageData::getHeight(int miplevel) const
{
	checkMipmapLevelExists(miplevel);
	return dataImages[miplevel].height;
}

size_t CompressedImageData::getSize(int miplevel) const
{
	checkMipmapLevelExists(miplevel);
	return dataImages[miplevel].size;
}

void *CompressedImageData::getData(int miplevel) const
{
	checkMipmapLevelExists(miplevel);
	return dataImages[miplevel].data;
}

CompressedImageData::Format CompressedImageData::getFormat() const
{
	return format;
}

bool CompressedImageData::isSRGB() const
{
	return sRGB;
}

// One row serves both directions. The strings can differ from the enum spelling, as with BC6h and
// FORMAT_BC6H, and a format without a row has no name to find.
StringMap<CompressedImageData::Format, CompressedImageData::FORMAT_MAX_ENUM>::Entry CompressedImageData::formatEntries[] =
{
	{"unknown", FORMAT_UNKNOWN},
	{"DXT1", FORMAT_DXT1},
	{"DXT3", FORMAT_DXT3},
	{"DXT5", FORMAT_DXT5},
	{"BC4", FORMAT_BC4},
	{"BC4s", FORMAT_BC4s},
	{"BC5", FORMAT_BC5},
	{"BC5s", FORMAT_BC5s},
	{"BC6h", FORMAT_BC6H},
	{"BC6hs", FORMAT_BC6Hs},
	{"BC7", FORMAT_BC7},
	{"PVR1rgb2", FORMAT_PVR1_RGB2},
	{"PVR1rgb4", FORMAT_PVR1_RGB4},
	{"PVR1rgba2", FORMAT_PVR1_RGBA2},
	{"PVR1rgba4", FORMAT_PVR1_RGBA4},
	{"ETC1", FORMAT_ETC1},
	{"ETC2rgb", FORMAT_ETC2_RGB},
	{"ETC2rgba", FORMAT_ETC2_RGBA},
	{"ETC2rgba1", FORMAT_ETC2_RGBA1},
	{"EACr", FORMAT_EAC_R},
	{"EACrs", FORMAT_EAC_Rs},
	{"EACrg", FORMAT_EAC_RG},
	{"EACrgs", FORMAT_EAC_RGs},
	{"ASTC4x4", FORMAT_ASTC_4x4},
	{"ASTC5x4", FORMAT_ASTC_5x4},
	{"ASTC5x5", FORMAT_ASTC_5x5},
	{"ASTC6x5", FORMAT_ASTC_6x5},
	{"ASTC6x6", FORMAT_ASTC_6x6},
	{"ASTC8x5", FORMAT_ASTC_8x5},
	{"ASTC8x6", FORMAT_ASTC_8x6},
	{"ASTC8x8", FORMAT_ASTC_8x8},
	{"ASTC10x5", FORMAT_ASTC_10x5},
	{"ASTC10x6", FORMAT_ASTC_10x6},
	{"ASTC10x8", FORMAT_ASTC_10x8},
	{"ASTC10x10", FORMAT_ASTC_10x10},
	{"ASTC12x10", FORMAT_ASTC_12x10},
	{"ASTC12x12", FORMAT_ASTC_12x12},
};

// Built from the table above and defined after it, since statics in one source file are
// initialised in order of definition.
StringMap<CompressedImageData::Format, CompressedImageData::FORMAT_MAX_ENUM> CompressedImageData::formats(CompressedImageData::formatEntries);

bool CompressedImageData::getConstant(const char *in, Format &out)
{
	return formats.find(in, out);
}

bool CompressedImageData::getConstant(Format in, const char *&out)
{
	return formats.find(in, out);
}

} // image
} // dido
