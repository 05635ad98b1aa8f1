/*
 * Checks physicalMemory against the kernel's own figure and fitsInMemory at its exact limit,
 * including products too large for size_t.
 */
#include "common/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

using dido::fitsInMemory;
using dido::physicalMemory;

namespace
{

// MemTotal is the physical memory less what the kernel keeps for itself.
size_t memTotal()
{
	std::ifstream in("/proc/meminfo");
	std::string key;
	size_t kb = 0;
	// Each round reads a name and its number, then ignore drops the rest of the line, such as the
	// unit.
	while (in >> key >> kb)
	{
		if (key == "MemTotal:")
			return kb * 1024;
		in.ignore(256, '\n');
	}
	return 0;
}

TEST(Memory, ThePhysicalMemoryIsTheMachines)
{
	size_t total = memTotal();
	ASSERT_GT(total, 0u);
	EXPECT_GE(physicalMemory(), total);
	// The kernel's share is taken to be under a quarter of its total.
	EXPECT_LT(physicalMemory(), total + total / 4);
}

TEST(Memory, BlocksUpToThePhysicalMemoryFit)
{
	size_t all = physicalMemory();
	EXPECT_TRUE(fitsInMemory(1, all));
	EXPECT_FALSE(fitsInMemory(1, all + 1));
	EXPECT_TRUE(fitsInMemory(all / 64, 64));
	// One more block of 64 passes the limit: with 1000 bytes, 15 * 64 = 960 fits and 16 * 64 =
	// 1024 does not.
	EXPECT_FALSE(fitsInMemory(all / 64 + 1, 64));
	EXPECT_TRUE(fitsInMemory(0, SIZE_MAX));
	EXPECT_TRUE(fitsInMemory(SIZE_MAX, 0));
}

TEST(Memory, ProductsPastSizeMaxDoNotWrapAround)
{
	// 2^33 * 2^31 wraps to 0 in 64 bits.
	EXPECT_FALSE(fitsInMemory((size_t) 1 << 33, (size_t) 1 << 31));
	EXPECT_FALSE(fitsInMemory(SIZE_MAX, 2));
	EXPECT_FALSE(fitsInMemory(2, SIZE_MAX / 2 + 1));
}

} // anonymous
