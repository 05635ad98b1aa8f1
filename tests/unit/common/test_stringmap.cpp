/*
 * Exercises a two-way table between names and enum values, then a store that maps one address to
 * another. Most table cases read one shared map, while those needing gaps, duplicates, rejected
 * entries or a full table build their own small one. Outputs are preset before a lookup to
 * something the expected answer can't be, so a call that returns true without writing is caught.
 * The Memoizer functions are static, so their entries outlive the test and it has to remove what
 * it adds.
 */
#include "common/StringMap.h"
#include "common/Memoizer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Values run from 0 without gaps, so FRUIT_MAX_ENUM is 5: the size given to the map, and a marker
// that no entry uses.
enum Fruit
{
	FRUIT_APPLE,
	FRUIT_PEAR,
	FRUIT_PLUM,
	FRUIT_FIG,
	FRUIT_KIWI,
	FRUIT_MAX_ENUM
};

typedef dido::StringMap<Fruit, FRUIT_MAX_ENUM> FruitMap;

const FruitMap::Entry fruitEntries[] = {
	{"apple", FRUIT_APPLE},
	{"pear", FRUIT_PEAR},
	{"plum", FRUIT_PLUM},
	{"fig", FRUIT_FIG},
	{"kiwi", FRUIT_KIWI},
};

FruitMap fruits(fruitEntries);

} // anonymous

TEST(StringMap, LooksUpBothWays)
{
	for (const FruitMap::Entry &entry : fruitEntries)
	{
		SCOPED_TRACE(entry.name);
		Fruit value = FRUIT_MAX_ENUM;
		ASSERT_TRUE(fruits.find(entry.name, value));
		EXPECT_EQ(value, entry.value);

		const char *name = nullptr;
		ASSERT_TRUE(fruits.find(entry.value, name));
		EXPECT_STREQ(name, entry.name);
	}

	// Names compare by content, not by pointer.
	std::string copy = "plum";
	Fruit value = FRUIT_MAX_ENUM;
	EXPECT_TRUE(fruits.find(copy.c_str(), value));
	EXPECT_EQ(value, FRUIT_PLUM);
}

TEST(StringMap, UnknownLookupsFailAndLeaveOutput)
{
	// Wrong case, one letter short, one letter long and empty: a match has to be exact, not a
	// prefix. The preset FRUIT_FIG must survive each miss.
	for (const char *name : {"Apple", "APPLE", "appl", "apples", "", "banana"})
	{
		SCOPED_TRACE(name);
		Fruit value = FRUIT_FIG;
		EXPECT_FALSE(fruits.find(name, value));
		EXPECT_EQ(value, FRUIT_FIG);
	}

	// 5 is the first value past the range. An enum whose largest enumerator is 5 can hold 0 to 7,
	// so 7 is the furthest cast with a defined result.
	for (int v : {(int) FRUIT_MAX_ENUM, 7})
	{
		SCOPED_TRACE(v);
		const char *name = "unchanged";
		EXPECT_FALSE(fruits.find((Fruit) v, name));
		EXPECT_STREQ(name, "unchanged");
	}
}

TEST(StringMap, ValueWithoutNameFails)
{
	// Pear (1) lies inside the range but has no entry, so the range check alone can't decide that
	// a value has a name.
	const FruitMap::Entry partial[] = {{"apple", FRUIT_APPLE}, {"kiwi", FRUIT_KIWI}};
	FruitMap map(partial);
	const char *name = nullptr;
	EXPECT_FALSE(map.find(FRUIT_PEAR, name));
	EXPECT_TRUE(map.find(FRUIT_KIWI, name));
	EXPECT_STREQ(name, "kiwi");
}

TEST(StringMap, DuplicateValueKeepsBothNamesAndReportsTheLast)
{
	// The name side keeps one entry per name, the value side one name per value, so "pyrus"
	// replaces "pear" only when looking up by value.
	const FruitMap::Entry entries[] = {
		{"apple", FRUIT_APPLE},
		{"pear", FRUIT_PEAR},
		{"pyrus", FRUIT_PEAR},
	};
	FruitMap map(entries);

	Fruit value = FRUIT_MAX_ENUM;
	ASSERT_TRUE(map.find("pear", value));
	EXPECT_EQ(value, FRUIT_PEAR);
	value = FRUIT_MAX_ENUM;
	ASSERT_TRUE(map.find("pyrus", value));
	EXPECT_EQ(value, FRUIT_PEAR);

	const char *name = nullptr;
	ASSERT_TRUE(map.find(FRUIT_PEAR, name));
	EXPECT_STREQ(name, "pyrus");
}

TEST(StringMap, OutOfRangeValueIsReported)
{
	const FruitMap::Entry entries[] = {{"apple", FRUIT_APPLE}};
	FruitMap map(entries);

	// The message goes to stdout, so capturing has to start before the call. Value 7 is rejected
	// because it isn't below 5, and apple must still be found afterwards.
	testing::internal::CaptureStdout();
	EXPECT_FALSE(map.add("durian", (Fruit) 7));
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "Constant durian out of bounds with 7!\n");

	const char *name = nullptr;
	EXPECT_FALSE(map.find((Fruit) 7, name));
	EXPECT_TRUE(map.find(FRUIT_APPLE, name));
	EXPECT_STREQ(name, "apple");
}

TEST(StringMap, FullTableRejectsAndStillAnswers)
{
	// With N = 2 the table has 4 slots, which the four names below fill exactly.
	enum Bit
	{
		BIT_ZERO,
		BIT_ONE,
		BIT_MAX_ENUM
	};
	typedef dido::StringMap<Bit, BIT_MAX_ENUM> BitMap;
	const BitMap::Entry entries[] = {
		{"zero", BIT_ZERO},
		{"one", BIT_ONE},
		{"off", BIT_ZERO},
		{"on", BIT_ONE},
	};
	BitMap map(entries);

	// All 2N slots are taken: another name has nowhere to go.
	EXPECT_FALSE(map.add("nil", BIT_ZERO));

	for (const BitMap::Entry &entry : entries)
	{
		SCOPED_TRACE(entry.name);
		Bit value = BIT_MAX_ENUM;
		EXPECT_TRUE(map.find(entry.name, value));
		EXPECT_EQ(value, entry.value);
	}

	// A miss in a full table must end after one pass over the slots.
	Bit value = BIT_MAX_ENUM;
	EXPECT_FALSE(map.find("nil", value));
	EXPECT_FALSE(map.find("two", value));
}

TEST(Memoizer, AddReplaceFindRemove)
{
	int key1 = 0, key2 = 0;
	int value1 = 0, value2 = 0;

	EXPECT_EQ(dido::Memoizer::find(&key1), nullptr);

	// Only addresses matter here; the ints are never read. After the replacement both keys map to
	// &value2, which shows that removing one key leaves the other's equal value alone.
	dido::Memoizer::add(&key1, &value1);
	dido::Memoizer::add(&key2, &value2);
	EXPECT_EQ(dido::Memoizer::find(&key1), &value1);

	dido::Memoizer::add(&key1, &value2);
	EXPECT_EQ(dido::Memoizer::find(&key1), &value2);
	EXPECT_EQ(dido::Memoizer::find(&key2), &value2);

	dido::Memoizer::remove(&key1);
	EXPECT_EQ(dido::Memoizer::find(&key1), nullptr);
	EXPECT_EQ(dido::Memoizer::find(&key2), &value2);

	// Removing an absent key does nothing.
	dido::Memoizer::remove(&key1);
	EXPECT_EQ(dido::Memoizer::find(&key2), &value2);

	dido::Memoizer::remove(&key2);
	EXPECT_EQ(dido::Memoizer::find(&key2), nullptr);
}
