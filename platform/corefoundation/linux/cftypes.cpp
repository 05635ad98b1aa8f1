// Strings and arrays with a reference count, enough for extension lists.
#include "corefoundation/cftypes.h"

#include <atomic>
#include <string>
#include <vector>

// CFRetain and CFRelease cast an untyped pointer straight to this type, so it must stay the first
// base of each object passed to them. The virtual destructor lets the delete in CFRelease destroy
// the derived part too.
struct CFObject
{
	enum Kind
	{
		STRING,
		ARRAY
	};

	// The count starts at 1, the creator's own reference, which one CFRelease gives back.
	explicit CFObject(Kind kind) : kind(kind), count(1) {}
	virtual ~CFObject() {}

	Kind kind;
	std::atomic<int> count;
};

struct __CFString : CFObject
{
	explicit __CFString(const char *s) : CFObject(STRING), text(s) {}
	std::string text;
};

struct __CFArray : CFObject
{
	__CFArray() : CFObject(ARRAY) {}
	~__CFArray() override
	{
		// Gives back the references CFArrayCreate took; a value with no other holder is deleted
		// here.
		for (const void *v : values)
			CFRelease(v);
	}
	std::vector<const void *> values;
};

namespace
{

bool validUTF8(const unsigned char *s)
{
	while (*s)
	{
		// The lead byte tells how many continuation bytes follow: 0xC3 >> 5 is 6, so one; 0xE2 >>
		// 4 is 14, so two; a stray 0x80 matches nothing and gives -1.
		int extra = *s < 0x80 ? 0 : (*s >> 5) == 6 ? 1 : (*s >> 4) == 14 ? 2 : (*s >> 3) == 30 ? 3 : -1;
		if (extra < 0)
			return false;
		s++;
		// A sequence cut short fails on the terminating zero, so the scan stays inside the string.
		for (int i = 0; i < extra; i++, s++)
			if ((*s & 0xC0) != 0x80)
				return false;
	}
	return true;
}

} // anonymous

extern "C" {

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char *cStr, CFStringEncoding encoding)
{
	if (cStr == nullptr || encoding != kCFStringEncodingUTF8 || !validUTF8((const unsigned char *) cStr))
		return nullptr;
	return new __CFString(cStr);
}

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFOptionFlags)
{
	int c = a->text.compare(b->text);
	return c < 0 ? kCFCompareLessThan : c > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void **values, CFIndex count, const void *)
{
	auto *array = new __CFArray();
	for (CFIndex i = 0; i < count; i++)
		array->values.push_back(CFRetain(values[i]));
	return array;
}

CFIndex CFArrayGetCount(CFArrayRef array)
{
	return (CFIndex) array->values.size();
}

const void *CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index)
{
	if (index < 0 || (size_t) index >= array->values.size())
		return nullptr;
	return array->values[(size_t) index];
}

CFTypeRef CFRetain(CFTypeRef object)
{
	if (object != nullptr)
		((CFObject *) object)->count++;
	return object;
}

void CFRelease(CFTypeRef object)
{
	if (object != nullptr && --((CFObject *) object)->count == 0)
		delete (CFObject *) object;
}

} // extern "C"
