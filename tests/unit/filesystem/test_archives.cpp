#include "fs_fixture.h"
#include "modules/filesystem/archives.h"

#include <string>
#include <vector>

using dido::filesystem::checkArchive;
using dido::filesystem::NOT_A_ZIP;

namespace
{

std::string le(uint64_t v, int bytes)
{
	std::string s;
	for (int i = 0; i < bytes; i++)
		s += (char) ((v >> (8 * i)) & 0xFF);
	return s;
}

// An end record for a directory of the given size and entry count.
std::string endRecord(uint16_t entries, uint32_t size)
{
	return "PK\x05\x06" + le(0, 4) + le(entries, 2) + le(entries, 2) + le(size, 4) + le(0, 4) + le(0, 2);
}

class ArchiveCheckTest : public FilesystemTest
{
};

// A file without a zip's end record is no zip; bytes that only look like a
// zip's records are left for PhysicsFS's zip reader to refuse. The limits
// refuse real directories only (the test game covers those).
TEST_F(ArchiveCheckTest, RefusesWhatIsNoZipAndLeavesWhatLooksLikeOne)
{
	std::string junk(5000, 'x');
	struct Case
	{
		const char *name;
		std::string bytes;
		std::string expected;
	};
	std::vector<Case> cases = {
		{"no end record", junk, NOT_A_ZIP},
		{"shorter than an end record", "PK\x05\x06", NOT_A_ZIP},
		{"empty", "", NOT_A_ZIP},
		{"an end record for a directory larger than the file", junk + endRecord(3, 100000), ""},
		{"an end record over bytes that are no directory", junk + endRecord(3, 200), ""},
		{"a 64-bit locator pointing nowhere",
			junk + "PK\x06\x07" + le(0, 4) + le(12, 8) + le(1, 4) + endRecord(0xFFFF, 0xFFFFFFFF),
			"its 64-bit zip directory cannot be found"},
	};

	for (const Case &c : cases)
	{
		std::string path = root + "/case.bin";
		put(path, c.bytes);
		EXPECT_EQ(checkArchive(path), c.expected) << c.name;
	}

	EXPECT_EQ(checkArchive(game), "") << "a folder";
	EXPECT_EQ(checkArchive(root + "/missing.zip"), "") << "a missing file";

	put(game + "/main.lua", "print('hi')\n");
	put(game + "/a/b/c.txt", "c\n");
	zip(game, root + "/game.zip", 9);
	EXPECT_EQ(checkArchive(root + "/game.zip"), "") << "a zip";
}

} // anonymous
