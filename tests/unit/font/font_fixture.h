#pragma once

#include "modules/font/freetype/Font.h"
#include "modules/image/magpie/Image.h"
#include "modules/filesystem/FileData.h"
#include "common/StrongRef.h"
#include "testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace font_test
{

// Shared with every unit.
using ::fileData;
using ::readFile;

using dido::StrongRef;
using dido::Acquire;

// One font module for the whole run, as the engine keeps one.
inline dido::font::Font &module()
{
	static dido::font::Font *m = new dido::font::freetype::Font();
	return *m;
}

inline dido::image::magpie::Image &images()
{
	static dido::image::magpie::Image *m = new dido::image::magpie::Image();
	return *m;
}

// A font from the system's copy of the Vera family, which has no kerning pairs.
inline std::string monoFontBytes()
{
	return readFile("/usr/share/fonts/truetype/ttf-bitstream-vera/VeraMono.ttf");
}

// An image whose pixel (x, y) is (x, y, tag, 255), so every copied byte tells where it came from.
inline StrongRef<dido::image::ImageData> labelledImage(int w, int h, uint8_t tag = 7)
{
	auto img = adopt(images().newImageData(w, h));
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
			img->setPixel(x, y, dido::image::pixel{(uint8_t) x, (uint8_t) y, tag, 255});
	return img;
}

} // font_test
