#pragma once

#include "modules/font/freetype/Font.h"
#include "modules/image/magpie/Image.h"
#include "modules/filesystem/FileData.h"
#include "common/StrongRef.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace font_test
{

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

inline StrongRef<dido::filesystem::FileData> fileData(const std::string &bytes, const std::string &name)
{
	auto *fd = new dido::filesystem::FileData(bytes.size(), name);
	if (!bytes.empty())
		memcpy(fd->getData(), bytes.data(), bytes.size());
	return adopt(fd);
}

inline std::string readFile(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	EXPECT_TRUE(in.good()) << "missing " << path << " (tools/setup.sh installs it)";
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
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

template <typename F>
std::string thrown(F fn)
{
	try
	{
		fn();
	}
	catch (const std::exception &e)
	{
		return e.what();
	}
	return "";
}

} // font_test
