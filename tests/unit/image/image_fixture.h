#pragma once

#include "modules/filesystem/FileData.h"
#include "modules/image/magpie/Image.h"
#include "common/StrongRef.h"
#include "testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace image_test
{

// Shared with every unit.
using ::fileData;
using ::readFile;

// tests/fixtures/image, named by the build: this file's own path is relative
// to the compiler's folder under ccache's base directory.
inline std::string fixturePath(const std::string &name)
{
	return std::string(DIDO_IMAGE_FIXTURES) + "/" + name;
}

inline std::vector<std::string> split(const std::string &line, char sep)
{
	std::vector<std::string> parts;
	std::stringstream ss(line);
	std::string part;
	while (std::getline(ss, part, sep))
		parts.push_back(part);
	return parts;
}

// Rows of a tab-separated manifest, comments skipped.
inline std::vector<std::vector<std::string>> manifest(const std::string &name)
{
	std::vector<std::vector<std::string>> rows;
	std::stringstream ss(readFile(fixturePath(name)));
	std::string line;
	while (std::getline(ss, line))
		if (!line.empty() && line[0] != '#')
			rows.push_back(split(line, '\t'));
	return rows;
}

// One image module for the whole test run, as the engine keeps one.
inline dido::image::magpie::Image &module()
{
	static dido::image::magpie::Image *m = new dido::image::magpie::Image();
	return *m;
}

} // image_test
