// Image-font strips: the first bytes give the size and the glyph names, the
// rest fills the pixels; every named glyph is copied back out.
#include "fuzz_font_common.h"
#include "modules/font/ImageRasterizer.h"
#include "modules/font/unicode.h"
#include "common/Exception.h"

#include <cstring>
#include <string>

using namespace dido;
using namespace dido::font;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
	if (size < 3)
		return 0;
	int w = 1 + bytes[0] % 64;
	int h = 1 + bytes[1] % 16;
	size_t nameBytes = bytes[2] % 32;
	size_t pos = 3;
	if (nameBytes > size - pos)
		nameBytes = size - pos;
	std::string names((const char *) bytes + pos, nameBytes);
	pos += nameBytes;

	image::ImageData *img = fuzz_font::newImage(w, h);
	// Few distinct colours, so spacer columns are common.
	uint8_t *pixels = (uint8_t *) img->getData();
	for (size_t i = 0; i < img->getSize(); i++)
		pixels[i] = pos < size ? (uint8_t) (bytes[pos + i % (size - pos)] & 0x81) : 0;

	try
	{
		std::vector<uint32_t> glyphs = decodeUTF8(names);
		ImageRasterizer *r = new ImageRasterizer(img, glyphs.data(), (int) glyphs.size(), (int) bytes[2] - 128);
		for (uint32_t c : glyphs)
		{
			GlyphData *g = r->getGlyphData(c);
			if (g->getHeight() != h || g->getWidth() > w)
				abort();
			fuzz_font::touch(g);
			g->release();
		}
		r->release();
	}
	catch (const Exception &)
	{
	}

	img->release();
	return 0;
}
