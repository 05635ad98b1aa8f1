#pragma once

#include <dido/gltypes.h>

#include <cstddef>
#include <cstdint>

namespace dido
{
namespace graphics
{
namespace opengl
{

// Where gathered runs go out from: each run's bytes after the last's in one
// buffer, whose storage is given up for fresh when full, so a write never
// waits on a draw still queued, and the driver takes no copy of client
// memory (which it allocates and frees inside every draw). Belongs to the
// context: drop() when it goes.
class StreamBuffer
{
public:
	static const size_t NO_BASE = SIZE_MAX;

	StreamBuffer(GLenum target, size_t capacity) : target(target), initialCapacity(capacity) {}

	// Where the next bytes go: after what was written, and a whole number
	// of strides after base when that fits (a draw then reaches them from
	// the arrays set at base), else on align; 0 in fresh storage when full.
	size_t place(size_t bytes, size_t base, size_t stride, size_t align)
	{
		size_t at = base != NO_BASE && used >= base ? base + (used - base + stride - 1) / stride * stride : (used + align - 1) / align * align;
		if (name == 0 || at + bytes > capacity)
			at = renew(bytes);
		return at;
	}
	// Binds the buffer and writes bytes at a place from place().
	void write(size_t at, const void *data, size_t bytes);
	// The context is going: its name goes with it.
	void drop();

private:
	size_t renew(size_t bytes);

	GLenum target;
	size_t initialCapacity;
	GLuint name = 0;
	size_t capacity = 0;
	size_t used = 0;
};

} // opengl
} // graphics
} // dido
