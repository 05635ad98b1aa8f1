/*
 * Computes physical memory once, then tests requests against it by division, since count * size
 * could overflow.
 */
#include "memory.h"

#include <cstdint>
#include <unistd.h>

namespace dido
{

size_t physicalMemory()
{
	static const size_t bytes = [] {
		long pages = sysconf(_SC_PHYS_PAGES);
		long pageSize = sysconf(_SC_PAGESIZE);
		// A failed query or an overflowing product yields SIZE_MAX.
		if (pages <= 0 || pageSize <= 0 || (unsigned long) pages > SIZE_MAX / (unsigned long) pageSize)
			return SIZE_MAX;
		return (size_t) pages * (size_t) pageSize;
	}();
	return bytes;
}

bool fitsInMemory(size_t count, size_t size)
{
	return size == 0 || count <= physicalMemory() / size;
}

} // dido
