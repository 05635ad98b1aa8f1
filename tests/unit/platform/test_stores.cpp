#include "services/runtime/Stores.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace dido::platform;

// Two clients saving the same file at once (a store written from two queues):
// every save succeeds and a reader only ever sees one whole version.
TEST(Stores, OneFileReplacedFromTwoThreads)
{
	char dir[] = "/tmp/dido-stores-XXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	const std::string path = std::string(dir) + "/state.plist";
	const std::vector<std::string> versions = {std::string(256 * 1024, 'a'), std::string(128 * 1024, 'b')};
	ASSERT_TRUE(writeFileAtomically(path, versions[0]));

	std::atomic<int> failedWrites(0), tornReads(0), writing(2);
	std::vector<std::thread> writers;
	for (const std::string &version : versions)
	{
		writers.emplace_back([&, version]() {
			for (int i = 0; i < 200; i++)
			{
				if (!writeFileAtomically(path, version))
					failedWrites++;
			}
			writing--;
		});
	}
	while (writing > 0)
	{
		std::string seen;
		if (!readFile(path, seen) || (seen != versions[0] && seen != versions[1]))
			tornReads++;
	}
	for (std::thread &t : writers)
		t.join();

	EXPECT_EQ(failedWrites, 0);
	EXPECT_EQ(tornReads, 0);
	ASSERT_EQ(system(("rm -rf '" + std::string(dir) + "'").c_str()), 0);
}
