#pragma once

// Byte-order reads and overflow-checked sizes shared by the container parsers.

#include "common/Exception.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace dido
{
namespace image
{
namespace magpie
{
namespace containers
{

inline uint32_t readLE32(const uint8_t *p)
{
	return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

inline uint32_t readBE32(const uint8_t *p)
{
	return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
}

inline uint16_t readBE16(const uint8_t *p)
{
	return (uint16_t) (((unsigned) p[0] << 8) | p[1]);
}

inline uint32_t readLE24(const uint8_t *p)
{
	return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16);
}

inline uint64_t readLE64(const uint8_t *p)
{
	return (uint64_t) readLE32(p) | ((uint64_t) readLE32(p + 4) << 32);
}

// Multiplies into out; false when the product does not fit.
inline bool mulChecked(uint64_t a, uint64_t b, uint64_t &out)
{
	return !__builtin_mul_overflow(a, b, &out);
}

inline bool addChecked(uint64_t a, uint64_t b, uint64_t &out)
{
	return !__builtin_add_overflow(a, b, &out);
}

inline uint64_t ceilDiv(uint64_t a, uint64_t b)
{
	return a / b + (a % b != 0);
}

// Levels a mipmap chain of this size has: it halves until both sides are 1.
inline uint64_t maxMipmapLevels(uint64_t width, uint64_t height)
{
	uint64_t side = width > height ? width : height;
	uint64_t levels = 1;
	while (side > 1)
	{
		side >>= 1;
		levels++;
	}
	return levels;
}

// A new[] block; "Out of memory." on failure. A block with bytes no level
// fills must be zeroed, so no stale heap bytes reach scripts.
inline std::unique_ptr<uint8_t[]> allocateBlock(uint64_t size, bool zeroed = false)
{
	if (size > SIZE_MAX)
		throw Exception("Out of memory.");
	uint8_t *p = zeroed ? new (std::nothrow) uint8_t[(size_t) size]() : new (std::nothrow) uint8_t[(size_t) size];
	if (p == nullptr)
		throw Exception("Out of memory.");
	return std::unique_ptr<uint8_t[]>(p);
}

} // containers
} // magpie
} // image
} // dido
