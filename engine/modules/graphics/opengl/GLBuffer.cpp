#include "GLBuffer.h"
// Part of the GL back end: only its sources see the GL loader.
#include <glad/gl.h>
#include "common/Exception.h"
#include "common/assertion.h"
#include "common/mainthread.h"
#include "common/memory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace dido
{
namespace graphics
{
namespace opengl
{

GLBuffer::GLBuffer(size_t size, const void *data, GLenum target, GLenum usage, uint32_t mapflags)
	: size(size), target(target), usage(usage), mapFlags(mapflags)
{
	// The copy and the GL buffer both live in the device's memory.
	if (!fitsInMemory(2, size))
		throw Exception("Out of memory.");

	memoryCopy = new (std::nothrow) char[size];
	if (memoryCopy == nullptr)
		throw Exception("Out of memory.");

	if (data != nullptr)
		memcpy(memoryCopy, data, size);

	if (!load(data != nullptr))
	{
		unload();
		delete[] memoryCopy;
		memoryCopy = nullptr;
		throw Exception("Could not load vertex buffer (out of VRAM?)");
	}
}

GLBuffer::~GLBuffer()
{
	withdraw();
	if (vbo != 0)
		unload();
	delete[] memoryCopy;
}

void GLBuffer::unmapStatic(size_t offset, size_t size)
{
	if (size == 0)
		return;
	gl.bufferSubData(target, vbo, (GLintptr) offset, (GLsizeiptr) size, memoryCopy + offset);
}

void GLBuffer::unmapStream()
{
	// New storage with the whole copy in one call: the old storage is
	// orphaned, so the driver need not wait for draws still using it, and
	// only one allocation is made for it.
	gl.bufferData(target, vbo, (GLsizeiptr) size, memoryCopy, usage);
}

void GLBuffer::unmap()
{
	if (!mapped)
		return;

	if ((mapFlags & MAP_EXPLICIT_RANGE_MODIFY) != 0)
	{
		modifiedOffset = std::min(modifiedOffset, size > 0 ? size - 1 : 0);
		modifiedSize = std::min(modifiedSize, size - modifiedOffset);
	}
	else
	{
		modifiedOffset = 0;
		modifiedSize = size;
	}

	if (!isBound)
	{
		gl.bindBuffer(target, vbo);
		isBound = true;
	}

	if (modifiedSize > 0)
	{
		switch (usage)
		{
		case GL_STATIC_DRAW:
			unmapStatic(modifiedOffset, modifiedSize);
			break;
		case GL_STREAM_DRAW:
			unmapStream();
			break;
		case GL_DYNAMIC_DRAW:
		default:
			// A sub-range when little changed, else orphan and send it whole.
			if (modifiedSize < size / 3)
				unmapStatic(modifiedOffset, modifiedSize);
			else
				unmapStream();
			break;
		}
	}

	modifiedOffset = 0;
	modifiedSize = 0;
	mapped = false;
}

void GLBuffer::fill(size_t offset, size_t datasize, const void *data)
{
	DIDO_ASSERT(offset <= size && datasize <= size - offset, "a fill stays inside the buffer");

	memcpy(memoryCopy + offset, data, datasize);

	if (mapped)
		setMappedRangeModified(offset, datasize);
	else
		gl.bufferSubData(target, vbo, (GLintptr) offset, (GLsizeiptr) datasize, data);
}

bool GLBuffer::loadVolatile()
{
	return load(true);
}

void GLBuffer::unloadVolatile()
{
	unload();
}

bool GLBuffer::load(bool restore)
{
	glGenBuffers(1, &vbo);
	bind();

	OpenGL::drainErrors();
	gl.bufferData(target, vbo, (GLsizeiptr) size, restore ? memoryCopy : nullptr, usage);
	GLenum err = glGetError();

	unbind();
	return err == GL_NO_ERROR;
}

void GLBuffer::unload()
{
	mapped = false;
	gl.deleteObject(OpenGL::OBJECT_BUFFER, vbo);
	vbo = 0;
	isBound = false;
}

size_t StreamBuffer::renew(size_t bytes)
{
	if (name == 0)
		glGenBuffers(1, &name);
	if (capacity == 0)
		capacity = initialCapacity;
	while (capacity < bytes)
		capacity *= 2;
	gl.bindBuffer(target, name);
	glBufferData(target, (GLsizeiptr) capacity, nullptr, GL_STREAM_DRAW);
	used = 0;
	return 0;
}

void StreamBuffer::write(size_t at, const void *data, size_t bytes)
{
	gl.bindBuffer(target, name);
	glBufferSubData(target, (GLintptr) at, (GLsizeiptr) bytes, data);
	used = at + bytes;
}

void StreamBuffer::drop()
{
	if (name != 0)
		gl.deleteObject(OpenGL::OBJECT_BUFFER, name);
	name = 0;
	capacity = 0;
	used = 0;
}

// The layer's buffer bindings and writes

void OpenGL::bindBuffer(GLenum target, GLuint buffer)
{
	GLuint &bound = state.boundBuffers[target == GL_ELEMENT_ARRAY_BUFFER ? 1 : 0];
	if (bound != buffer)
	{
		glBindBuffer(target, buffer);
		bound = buffer;
	}
}

void OpenGL::setVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void *pointer)
{
	glVertexAttribPointer(index, size, type, normalized, stride, pointer);
	if (index < 32)
		state.batchPointers &= ~(1u << index);
}

void OpenGL::bufferData(GLenum target, GLuint buffer, GLsizeiptr size, const void *data, GLenum usage)
{
	flushIfIndexBuffer(target, buffer);
	glBufferData(target, size, data, usage);
}

void OpenGL::bufferSubData(GLenum target, GLuint buffer, GLintptr offset, GLsizeiptr size, const void *data)
{
	flushIfIndexBuffer(target, buffer);
	glBufferSubData(target, offset, size, data);
}

// QuadIndices

GLBuffer *QuadIndices::indexBuffer = nullptr;
size_t QuadIndices::maxSize = 0;
size_t QuadIndices::elementSize = 0;
size_t QuadIndices::objectCount = 0;
std::atomic<size_t> QuadIndices::droppedElsewhere{0};
char *QuadIndices::indices = nullptr;

QuadIndices::QuadIndices(size_t quads)
	: size(quads)
{
	DIDO_ASSERT(isMainThread(), "quad indices made off the main thread");
	if (quads == 0 || quads > MAX_QUADS)
		throw Exception("Invalid number of quads.");

	if (indexBuffer == nullptr || maxSize < quads)
	{
		// 16-bit while the largest index, 4 * (quads - 1) + 3, fits.
		size_t elemsize = quads < 16384 ? sizeof(GLushort) : sizeof(GLuint);
		size_t bytes = elemsize * 6 * quads;
		if (!fitsInMemory(3, bytes))
			throw Exception("Out of memory.");

		// The new buffer is whole before it is the shared one: gathered
		// quads waiting to go out draw with whichever is shared then.
		char *newindices = new (std::nothrow) char[bytes];
		if (newindices == nullptr)
			throw Exception("Out of memory.");
		if (elemsize == sizeof(GLushort))
			fill(reinterpret_cast<GLushort *>(newindices), 0, quads);
		else
			fill(reinterpret_cast<GLuint *>(newindices), 0, quads);

		GLBuffer *newbuffer = nullptr;
		try
		{
			newbuffer = new GLBuffer(bytes, newindices, GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW);
		}
		catch (...)
		{
			delete[] newindices;
			throw;
		}

		delete indexBuffer;
		delete[] indices;
		indexBuffer = newbuffer;
		indices = newindices;
		maxSize = quads;
		elementSize = elemsize;
	}

	objectCount++;
}

QuadIndices::QuadIndices(const QuadIndices &other)
	: size(other.size)
{
	DIDO_ASSERT(isMainThread(), "quad indices made off the main thread");
	objectCount++;
}

QuadIndices &QuadIndices::operator=(const QuadIndices &other)
{
	size = other.size;
	return *this;
}

QuadIndices::~QuadIndices()
{
	// A Lua thread may drop the last reference to a sprite batch or font:
	// the shared buffer is neither counted nor deleted there.
	if (!isMainThread())
	{
		droppedElsewhere++;
		return;
	}
	--objectCount;
	countDropped();
	if (objectCount == 0)
	{
		delete indexBuffer;
		indexBuffer = nullptr;
		delete[] indices;
		indices = nullptr;
	}
}

void QuadIndices::countDropped()
{
	// Each was counted here when made, so this never goes below the holders alive.
	objectCount -= droppedElsewhere.exchange(0);
}

GLenum QuadIndices::getType(size_t quads) const
{
	return quads < 16384 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
}

const void *QuadIndices::getPointer(size_t offset) const
{
	return indexBuffer->getPointer(offset);
}

const void *QuadIndices::getIndices(size_t offset) const
{
	return indices + offset;
}

} // opengl
} // graphics
} // dido
