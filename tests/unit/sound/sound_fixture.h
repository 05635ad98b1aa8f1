#pragma once

#include "modules/filesystem/FileData.h"
#include "common/StrongRef.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace sound_test
{

// The fixtures tools/make_sound_fixtures.sh wrote into the build tree.
inline std::string fixturePath(const std::string &name)
{
	return std::string(DIDO_SOUND_FIXTURES) + "/" + name;
}

inline std::string readFile(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	EXPECT_TRUE(in.good()) << "missing fixture " << path << " (tools/make_sound_fixtures.sh writes it)";
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

inline dido::StrongRef<dido::filesystem::FileData> fileData(const std::string &bytes, const std::string &name)
{
	auto *fd = new dido::filesystem::FileData(bytes.size(), name);
	if (!bytes.empty())
		memcpy(fd->getData(), bytes.data(), bytes.size());
	return dido::StrongRef<dido::filesystem::FileData>(fd, dido::Acquire::NORETAIN);
}

inline dido::StrongRef<dido::filesystem::FileData> fixture(const std::string &name)
{
	return fileData(readFile(fixturePath(name)), name);
}

} // sound_test
