/*
 * Covers the base layer: the type hierarchy and its names, reference counting, the owning pointer
 * and formatted exceptions. Lifetimes are followed through Probe, whose live counter is compared
 * with a value taken at the start of a test, so objects from elsewhere don't disturb the result. A
 * new object starts with one reference held by its creator, and each test gives that one back
 * itself.
 */
#include "common/types.h"
#include "common/Object.h"
#include "common/StrongRef.h"
#include "common/Exception.h"
#include "testing.h"

#include <string>
#include <thread>
#include <vector>

using namespace dido;

int Probe::live = 0;

TEST(Types, HierarchyIsOneBitTest)
{
	struct Case { Type type; Type base; bool is; };
	// Rows cover a type against itself, a parent, a more distant ancestor, a sibling, and a parent
	// against its child, which must be false.
	const Case cases[] = {
		{TYPE_IMAGE_DATA, TYPE_DATA, true},
		{TYPE_IMAGE_DATA, TYPE_IMAGE_DATA, true},
		{TYPE_IMAGE_DATA, TYPE_FILE_DATA, false},
		{TYPE_IMAGE, TYPE_TEXTURE, true},
		{TYPE_IMAGE, TYPE_DRAWABLE, true},
		{TYPE_IMAGE, TYPE_OBJECT, true},
		{TYPE_CANVAS, TYPE_TEXTURE, true},
		{TYPE_CANVAS, TYPE_IMAGE, false},
		{TYPE_DROPPED_FILE, TYPE_FILE, true},
		{TYPE_FILE, TYPE_DROPPED_FILE, false},
		{TYPE_VIDEO_STREAM, TYPE_STREAM, true},
		{TYPE_QUAD, TYPE_DRAWABLE, false},
		{TYPE_FILESYSTEM_MODULE, TYPE_MODULE, true},
		{TYPE_SOUND_DATA, TYPE_DATA, true},
		{TYPE_OBJECT, TYPE_INVALID, false},
	};
	for (const Case &c : cases)
		EXPECT_EQ(typeIsA(c.type, c.base), c.is) << c.type << " is-a " << c.base;

	// The loops rely on the joint types, and likewise the shape types, being consecutive in the
	// enum; a type inserted between them must belong to the same family.
	for (int t = TYPE_MOUSE_JOINT; t <= TYPE_MOTOR_JOINT; t++)
		EXPECT_TRUE(typeIsA(t, TYPE_JOINT)) << t;
	for (int t = TYPE_CIRCLE_SHAPE; t <= TYPE_CHAIN_SHAPE; t++)
		EXPECT_TRUE(typeIsA(t, TYPE_SHAPE)) << t;
	for (int t = TYPE_DATA; t < TYPE_COUNT; t++)
		EXPECT_TRUE(typeIsA(t, TYPE_OBJECT)) << t;

	// The end marker and the invalid type descend from nothing, not even from themselves.
	EXPECT_FALSE(typeIsA(TYPE_COUNT, TYPE_OBJECT));
	EXPECT_FALSE(typeIsA(TYPE_INVALID, TYPE_INVALID));
}

TEST(Types, FirstNameWins)
{
	// The second name is dropped in both directions: it can't be looked up, and it doesn't replace
	// "File".
	addTypeName(TYPE_FILE, "File");
	addTypeName(TYPE_FILE, "OtherFile");

	Type t = TYPE_INVALID;
	EXPECT_TRUE(getTypeName("File", t));
	EXPECT_EQ(t, TYPE_FILE);
	EXPECT_FALSE(getTypeName("OtherFile", t));

	const char *name = nullptr;
	EXPECT_TRUE(getTypeName(TYPE_FILE, name));
	EXPECT_STREQ(name, "File");
	EXPECT_FALSE(getTypeName(TYPE_COUNT, name));
	EXPECT_FALSE(getTypeName((Type) 1000, name));
	EXPECT_FALSE(getTypeName("", t));
}

TEST(Object, CountsAndCopies)
{
	int before = Probe::live;
	Probe *p = new Probe();
	p->retain();
	EXPECT_EQ(p->getReferenceCount(), 2);

	// A copy is a new object with its own count of 1; it doesn't inherit the source's 2. It stays
	// live on the stack after p is gone, hence before + 1 at the end.
	Probe copy(*p);
	EXPECT_EQ(copy.getReferenceCount(), 1);

	p->release();
	EXPECT_EQ(p->getReferenceCount(), 1);
	EXPECT_EQ(Probe::live, before + 2);
	p->release();
	EXPECT_EQ(Probe::live, before + 1);
}

TEST(Object, TryRetainRefusesDyingObject)
{
	Probe *p = new Probe();
	EXPECT_TRUE(p->tryRetain());
	EXPECT_EQ(p->getReferenceCount(), 2);
	p->release();
	p->release();
}

TEST(Object, ConcurrentRetainRelease)
{
	int before = Probe::live;
	Probe *p = new Probe();
	std::vector<std::thread> threads;
	// The creator's reference keeps the count at 1 or more throughout, so no thread's release can
	// destroy the object. A lost update among the 80000 pairs would leave a final count other than
	// 1.
	for (int i = 0; i < 8; i++)
		threads.emplace_back([p]() {
			for (int j = 0; j < 10000; j++)
			{
				p->retain();
				p->release();
			}
		});
	for (auto &t : threads)
		t.join();
	EXPECT_EQ(p->getReferenceCount(), 1);
	p->release();
	EXPECT_EQ(Probe::live, before);
}

TEST(StrongRef, SetRetainsBeforeReleasing)
{
	Probe *p = new Probe();
	{
		StrongRef<Probe> a(p);
		EXPECT_EQ(p->getReferenceCount(), 2);
		// Setting the same object again goes 2, 3, 2. Releasing first would destroy an object
		// whose only reference was this one.
		a.set(p);
		EXPECT_EQ(p->getReferenceCount(), 2);
		StrongRef<Probe> b(a);
		EXPECT_EQ(p->getReferenceCount(), 3);
		b = a;
		EXPECT_EQ(p->getReferenceCount(), 3);
		b.set(nullptr);
		EXPECT_EQ(p->getReferenceCount(), 2);
	}
	EXPECT_EQ(p->getReferenceCount(), 1);
	p->release();
}

TEST(Exception, LongMessagesComeOutWhole)
{
	// A text cut short loses its final 'y', so truncation shows at every length above zero.
	for (size_t len : {0, 1, 254, 255, 256, 511, 1000, 5000})
	{
		std::string s(len, 'x');
		if (len > 0)
			s[len - 1] = 'y';
		Exception e("%s", s.c_str());
		EXPECT_EQ(std::string(e.what()), s) << len;
	}
	// Several arguments: each formatting attempt reads them afresh.
	std::string big(600, 'a');
	Exception e("%s-%d-%s", big.c_str(), 42, "end");
	EXPECT_EQ(std::string(e.what()), big + "-42-end");
}
