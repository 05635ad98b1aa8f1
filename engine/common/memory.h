#pragma once

#include <cstddef>
#include <vector>

namespace dido
{

// The bytes of physical memory this machine has.
size_t physicalMemory();

// Whether count items of size bytes could ever be held at once: a block past
// the machine's physical memory is refused before any of its pages is touched
// (the system would hand it out and kill the process as it fills it).
bool fitsInMemory(size_t count, size_t size);

// Empties a scratch array that call after call reuses: it keeps its storage
// for the next, unless the last call grew it past keepBytes, which is given
// back rather than held while the game runs.
template <typename T>
void emptyScratch(std::vector<T> &v, size_t keepBytes = 1 << 20)
{
	if (v.capacity() * sizeof(T) > keepBytes)
		std::vector<T>().swap(v);
	else
		v.clear();
}

} // dido
