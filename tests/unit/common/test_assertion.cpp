/*
 * Checks that DIDO_ASSERT aborts with file, line, text and expression while assertions are on, and
 * evaluates its condition zero times under NDEBUG.
 */
#include "common/assertion.h"

#include <gtest/gtest.h>

// Defined in test_assertion_ndebug.cpp, which sees the header as a release build does.
int assertionEvaluationsWithNDEBUG();

namespace
{

#ifndef NDEBUG

TEST(AssertionDeathTest, ABrokenInvariantAbortsNamingWhereAndWhat)
{
	// The threadsafe style runs the test binary anew for the dying child, so threads already
	// started here cannot disturb it.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	int held = 0;
	EXPECT_DEATH(DIDO_ASSERT(held > 0, "the lock is held"),
		"test_assertion\\.cpp:[0-9]+: assertion failed: the lock is held \\(held > 0\\)");
}

TEST(Assertion, AHoldingInvariantIsCheckedOnce)
{
	int evaluated = 0;
	DIDO_ASSERT(++evaluated == 1, "evaluated once");
	EXPECT_EQ(evaluated, 1);
}

#endif

TEST(Assertion, NDEBUGCompilesItAway)
{
	EXPECT_EQ(assertionEvaluationsWithNDEBUG(), 0);
}

} // anonymous
