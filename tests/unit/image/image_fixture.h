#pragma once

#include "modules/filesystem/FileData.h"
#include "modules/image/magpie/Image.h"
#include "common/StrongRef.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace image_test
{

// tests/fixtures/image, found from this file's own path.
inline std::string fixturePath(const std::string &name)
{
	std::string here = __FILE__;
	std::string tests = here.substr(0, here.rfind("/unit/"));
	return tests + "/fixtures/image/" + name;
}

inline std::string readFile(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	EXPECT_TRUE(in.good()) << "missing fixture " << path << " (tools/make_image_fixtures.py writes it)";
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

// A FileData holding bytes, owned by the returned reference.
inline dido::StrongRef<dido::filesystem::FileData> fileData(const std::string &bytes, const std::string &name)
{
	auto *fd = new dido::filesystem::FileData(bytes.size(), name);
	if (!bytes.empty())
		memcpy(fd->getData(), bytes.data(), bytes.size());
	dido::StrongRef<dido::filesystem::FileData> ref(fd);
	fd->release();
	return ref;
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

// The message of what fn throws, or "" when it does not throw.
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

// One image module for the whole test run, as the engine keeps one.
inline dido::image::magpie::Image &module()
{
	static dido::image::magpie::Image *m = new dido::image::magpie::Image();
	return *m;
}

} // image_test
