#pragma once

#include "modules/filesystem/FileData.h"
#include "common/StrongRef.h"
#include "testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace sound_test
{

// Shared with every unit.
using ::fileData;
using ::readFile;

// The fixtures tools/make_sound_fixtures.sh wrote into the build tree.
inline std::string fixturePath(const std::string &name)
{
	return std::string(DIDO_SOUND_FIXTURES) + "/" + name;
}

inline dido::StrongRef<dido::filesystem::FileData> fixture(const std::string &name)
{
	return fileData(readFile(fixturePath(name)), name);
}

} // sound_test
