#pragma once

// The few CoreFoundation strings and arrays the engine uses, as the device's
// framework offers them (corefoundation/linux/ has this build's version).

#include <cstdint>

extern "C" {

typedef const void *CFTypeRef;
typedef const struct __CFString *CFStringRef;
typedef const struct __CFArray *CFArrayRef;
typedef const struct __CFAllocator *CFAllocatorRef;
typedef long CFIndex;
typedef unsigned long CFOptionFlags;
typedef uint32_t CFStringEncoding;

typedef enum
{
	kCFCompareLessThan = -1,
	kCFCompareEqualTo = 0,
	kCFCompareGreaterThan = 1
} CFComparisonResult;

enum
{
	kCFStringEncodingUTF8 = 0x08000100
};

#define kCFAllocatorDefault ((CFAllocatorRef) nullptr)

// Null for a text that is not valid in the encoding.
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char *cStr, CFStringEncoding encoding);
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFOptionFlags options);

// The array retains its values.
CFArrayRef CFArrayCreate(CFAllocatorRef alloc, const void **values, CFIndex count, const void *callBacks);
CFIndex CFArrayGetCount(CFArrayRef array);
const void *CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);

CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);

} // extern "C"
