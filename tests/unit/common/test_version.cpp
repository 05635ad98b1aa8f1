/*
 * Checks that equal version strings return true and print nothing, while different ones return
 * false and print both versions to stdout, binary first.
 */
#include <gtest/gtest.h>

#include <string>

namespace dido
{
bool checkVersion(const char *binary, const char *library);
}

TEST(Version, MismatchIsReported)
{
	testing::internal::CaptureStdout();
	EXPECT_TRUE(dido::checkVersion("0.10.2", "0.10.2"));
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

	testing::internal::CaptureStdout();
	EXPECT_FALSE(dido::checkVersion("0.10.2", "0.10.1"));
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
		"Version mismatch detected!\nDIDO binary is version 0.10.2\nDIDO library is version 0.10.1\n");
}
