/*
 * Drives the process-wide notification center through adding, replacing, posting and removing. The
 * callbacks capture locals by reference and the center outlives the test, so each test removes its
 * observers before it returns.
 */
#include "foundation/notifications.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dido::notifications;

TEST(NotificationCenter, PostsReachObserversOfTheName)
{
	NotificationCenter &center = NotificationCenter::defaultCenter();
	// The counters' addresses double as observer identities, so &b can listen to two names and be
	// removed from both at once.
	int a = 0, b = 0;
	std::vector<std::string> seen;

	center.addObserver(&a, "test.one", [&](const Notification &n) { a++; seen.push_back(n.userInfo.at("k")); });
	center.addObserver(&b, "test.one", [&](const Notification &) { b++; });
	center.addObserver(&b, "test.two", [&](const Notification &) { b += 10; });

	center.post("test.one", {{"k", "v"}});
	EXPECT_EQ(a, 1);
	EXPECT_EQ(b, 1);
	EXPECT_EQ(seen, std::vector<std::string>{"v"});

	center.post("test.two");
	center.post("test.nobody");
	EXPECT_EQ(a, 1);
	EXPECT_EQ(b, 11);

	// Adding the same observer again replaces its callback.
	center.addObserver(&a, "test.one", [&](const Notification &) { a += 100; });
	EXPECT_EQ(center.countObservers("test.one"), 2u);
	center.post("test.one", {{"k", "w"}});
	EXPECT_EQ(a, 101);

	center.removeObserver(&a, "test.one");
	center.post("test.one", {{"k", "x"}});
	EXPECT_EQ(a, 101);
	// From 11, the posts of "w" and "x" added one each; removing &a left this observer in place.
	EXPECT_EQ(b, 13);

	// Removing from every name.
	center.removeObserver(&b);
	center.post("test.one");
	center.post("test.two");
	EXPECT_EQ(b, 13);
	EXPECT_EQ(center.countObservers("test.one"), 0u);
	EXPECT_EQ(center.countObservers("test.two"), 0u);
}

TEST(NotificationCenter, ObserverMayRemoveItselfWhileCalled)
{
	NotificationCenter &center = NotificationCenter::defaultCenter();
	int calls = 0;
	int self = 0;
	center.addObserver(&self, "test.once", [&](const Notification &) {
		calls++;
		center.removeObserver(&self);
		// Posting from inside the callback shows that the removal takes effect at once; otherwise
		// this would call itself again.
		center.post("test.once");
	});
	center.post("test.once");
	center.post("test.once");
	EXPECT_EQ(calls, 1);
}
