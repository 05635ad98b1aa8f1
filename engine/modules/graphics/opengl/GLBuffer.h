#pragma once

#include "OpenGL.h"
#include "modules/graphics/Volatile.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace dido
{
namespace graphics
{
namespace opengl
{

// A vertex or index buffer with a full CPU copy, so it survives a lost
// context; the upload after a map depends on the usage.
class GLBuffer : public Volatile
{
public:
	enum MapFlags
	{
		MAP_EXPLICIT_RANGE_MODIFY = 0x01, // the owner reports changed ranges itself
	};

	// Binds for the length of a scope.
	class Bind
	{
	public:
		explicit Bind(GLBuffer &buf) : buf(buf) { buf.bind(); }
		~Bind() { buf.unbind(); }

	private:
		GLBuffer &buf;
	};

	GLBuffer(size_t size, const void *data, GLenum target, GLenum usage, uint32_t mapflags = 0);
	virtual ~GLBuffer();

	// Inline: a sprite batch goes through these for every sprite it writes.
	void *map()
	{
		if (!mapped)
		{
			mapped = true;
			modifiedOffset = 0;
			modifiedSize = 0;
		}
		return memoryCopy;
	}
	void unmap();
	void setMappedRangeModified(size_t offset, size_t modifiedsize)
	{
		if (!mapped || !(mapFlags & MAP_EXPLICIT_RANGE_MODIFY))
			return;
		// The range starts at 0 each cycle, so it only grows towards the end.
		size_t oldend = modifiedOffset + modifiedSize, newend = offset + modifiedsize;
		modifiedOffset = offset < modifiedOffset ? offset : modifiedOffset;
		modifiedSize = (newend > oldend ? newend : oldend) - modifiedOffset;
	}
	void fill(size_t offset, size_t size, const void *data);

	void bind()
	{
		if (!mapped)
		{
			gl.bindBuffer(target, vbo);
			isBound = true;
		}
	}
	void unbind()
	{
		if (isBound)
			gl.bindBuffer(target, 0);
		isBound = false;
	}

	// Without a GL buffer (a reload that failed) the copy serves as client
	// memory: binding name 0 leaves nothing bound.
	const void *getPointer(size_t offset) const
	{
		return vbo != 0 ? reinterpret_cast<const void *>(offset) : memoryCopy + offset;
	}
	// The CPU copy, for readers that must not start an upload cycle.
	const char *getCopy() const { return memoryCopy; }

	size_t getSize() const { return size; }
	GLuint getHandle() const { return vbo; }
	GLenum getTarget() const { return target; }
	GLenum getUsage() const { return usage; }
	bool isMapped() const { return mapped; }

	bool loadVolatile() override;
	void unloadVolatile() override;

private:
	bool load(bool restore);
	void unload();
	void unmapStatic(size_t offset, size_t size);
	void unmapStream();

	bool isBound = false;
	bool mapped = false;
	size_t size;
	GLenum target;
	GLenum usage;
	GLuint vbo = 0;
	char *memoryCopy = nullptr;
	size_t modifiedOffset = 0;
	size_t modifiedSize = 0;
	uint32_t mapFlags;
};

// The index list that draws quads as two triangles each; every holder shares
// one buffer, which only grows. The buffer and its count belong to the main
// thread: a holder dropped on another thread is counted off there later.
class QuadIndices
{
public:
	explicit QuadIndices(size_t quads);
	QuadIndices(const QuadIndices &other);
	QuadIndices &operator=(const QuadIndices &other);
	~QuadIndices();

	size_t getSize() const { return size; }
	size_t getIndexCount(size_t quads) const { return quads * 6; }
	GLenum getType(size_t quads) const;
	size_t getElementSize() const { return elementSize; }
	GLBuffer *getBuffer() const { return indexBuffer; }
	const void *getPointer(size_t offset) const;
	const void *getIndices(size_t offset) const;

	static const size_t MAX_QUADS = 178956970;

	// Memory a quad may take at most: its indices in the GL buffer, in the
	// buffer's copy and in the index list.
	static const size_t MEMORY_PER_QUAD = 6 * sizeof(GLuint) * 3;

	// Quads the shared buffer covers: its index type is the one to draw with.
	static size_t maxSizeMade() { return maxSize; }

	// Writes the indices of quads first to first + quads - 1: two triangles
	// each over its corners in a strip's order.
	template <typename T>
	static void fill(T *out, size_t first, size_t quads)
	{
		DrawBatch::fillQuads(out, first * 4, quads);
	}

private:
	// Counts off the holders dropped elsewhere; on the main thread.
	static void countDropped();

	size_t size;

	static GLBuffer *indexBuffer;
	static size_t maxSize;
	static size_t elementSize;
	// Holders of the buffer, those dropped elsewhere and not yet counted off
	// included. Only the main thread reads or changes it.
	static size_t objectCount;
	// Holders dropped on other threads since the main thread last looked.
	static std::atomic<size_t> droppedElsewhere;
	static char *indices;
};

} // opengl
} // graphics
} // dido
