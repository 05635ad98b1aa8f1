// One compressed-texture parser over arbitrary bytes: it must answer with a
// texture or a dido::Exception, every level it reports must lie inside its
// block, and there are no more levels than the size allows. Built once per
// parser with FUZZ_HANDLER naming the class.
#include "modules/filesystem/FileData.h"
#include "modules/image/magpie/DDSHandler.h"
#include "modules/image/magpie/PVRHandler.h"
#include "modules/image/magpie/KTXHandler.h"
#include "modules/image/magpie/PKMHandler.h"
#include "modules/image/magpie/ASTCHandler.h"
#include "modules/image/magpie/containers.h"
#include "common/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace dido;
using namespace dido::image;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
	static magpie::FUZZ_HANDLER *handler = new magpie::FUZZ_HANDLER();

	filesystem::FileData *fd = new filesystem::FileData(size, "fuzz");
	if (size > 0)
		memcpy(fd->getData(), bytes, size);

	if (handler->canParse(fd))
	{
		std::vector<CompressedImageData::SubImage> images;
		size_t dataSize = 0;
		CompressedImageData::Format format = CompressedImageData::FORMAT_UNKNOWN;
		bool sRGB = false;
		try
		{
			uint8_t *block = handler->parse(fd, images, dataSize, format, sRGB);
			// Never a longer mipmap chain than the top level's size allows.
			if (!images.empty() && images.size() > magpie::containers::maxMipmapLevels(images[0].width, images[0].height))
				abort();
			volatile uint8_t sink = 0;
			for (const auto &img : images)
			{
				if (img.width < 0 || img.height < 0 || img.data < block || img.data + img.size > block + dataSize)
					abort();
				// Reads every byte, so the sanitizer sees any level outside the block.
				for (size_t i = 0; i < img.size; i++)
					sink = sink + img.data[i];
			}
			delete[] block;
		}
		catch (const Exception &)
		{
		}
	}

	fd->release();
	return 0;
}
