// BMFont descriptors over two caller pages: refuse with a message, or copy
// only rectangles that lie inside their page.
#include "fuzz_font_common.h"
#include "modules/font/BMFontRasterizer.h"
#include "common/Exception.h"

#include <cstring>

using namespace dido;
using namespace dido::font;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
	static image::ImageData *page0 = fuzz_font::newImage(64, 32);
	static image::ImageData *page1 = fuzz_font::newImage(7, 300);

	filesystem::FileData *fd = new filesystem::FileData(size, "fonts/fuzz.fnt");
	if (size > 0)
		memcpy(fd->getData(), bytes, size);

	try
	{
		BMFontRasterizer *r = new BMFontRasterizer(fd, {page0, page1});
		for (uint32_t c = 0; c < 256; c++)
		{
			GlyphData *g = r->getGlyphData(c);
			fuzz_font::touch(g);
			g->release();
			r->getKerning(c, 65);
		}
		r->release();
	}
	catch (const Exception &)
	{
	}

	fd->release();
	return 0;
}
