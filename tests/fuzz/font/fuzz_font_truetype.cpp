// Font file bytes through the TrueType rasterizer: refuse, or give glyphs
// whose blocks hold exactly what their metrics say.
#include "fuzz_font_common.h"
#include "modules/font/freetype/TrueTypeRasterizer.h"
#include "common/Exception.h"

#include <cstring>

using namespace dido;
using namespace dido::font;

namespace
{

class Bytes : public Data
{
public:
	Bytes(const uint8_t *bytes, size_t size) : bytes(bytes, bytes + size) {}
	void *getData() const override { return (void *) bytes.data(); }
	size_t getSize() const override { return bytes.size(); }

private:
	std::vector<uint8_t> bytes;
};

} // anonymous

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
	static freetype::Library *library = new freetype::Library();

	Bytes *data = new Bytes(bytes, size);
	freetype::TrueTypeRasterizer::accepts(library, data);

	// The last byte picks the size and hinting, so sizes vary with the input.
	int pixels = size > 0 ? 1 + bytes[size - 1] % 40 : 12;
	auto hinting = (TrueTypeRasterizer::Hinting) (size > 1 ? bytes[size - 2] % 4 : 0);
	try
	{
		StrongRef<freetype::TrueTypeRasterizer> held(new freetype::TrueTypeRasterizer(library, data, pixels, hinting), Acquire::NORETAIN);
		freetype::TrueTypeRasterizer &r = *held;
		for (uint32_t c : {0u, 32u, 65u, 103u, 0xE9u, 0x20ACu, 0x10FFFFu})
		{
			r.hasGlyph(c);
			r.getKerning(c, 65);
			try
			{
				GlyphData *g = r.getGlyphData(c);
				fuzz_font::touch(g);
				g->release();
			}
			catch (const Exception &)
			{
			}
		}
	}
	catch (const Exception &)
	{
	}

	data->release();
	return 0;
}
