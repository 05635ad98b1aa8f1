// Any bytes through the image module's newImageData, as a script hands it a
// file: every pixel codec in its order (PNG, then JPEG, BMP and TGA through
// stb_image). It must answer with pixels of exactly width x height x 4
// bytes, every one readable, or with a dido::Exception.
#include "modules/filesystem/FileData.h"
#include "modules/image/magpie/Image.h"
#include "common/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace dido;
using namespace dido::image;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
	static magpie::Image *module = new magpie::Image();

	filesystem::FileData *fd = new filesystem::FileData(size, "fuzz");
	if (size > 0)
		memcpy(fd->getData(), bytes, size);

	try
	{
		ImageData *img = module->newImageData(fd);
		if (img->getWidth() <= 0 || img->getHeight() <= 0
			|| img->getSize() != (size_t) img->getWidth() * img->getHeight() * 4)
			abort();
		// A byte of every page and the last one, so the sanitizer sees a block
		// shorter than its size.
		const uint8_t *p = (const uint8_t *) img->getData();
		volatile uint8_t sink = p[img->getSize() - 1];
		for (size_t i = 0; i < img->getSize(); i += 4096)
			sink = sink + p[i];
		img->release();
	}
	catch (const Exception &)
	{
	}

	fd->release();
	return 0;
}
