#pragma once

#include <cstddef>

namespace dido
{

// The bytes of physical memory this machine has.
size_t physicalMemory();

// Whether count items of size bytes could ever be held at once: a block past
// the machine's physical memory is refused before any of its pages is touched
// (the system would hand it out and kill the process as it fills it).
bool fitsInMemory(size_t count, size_t size);

} // dido
