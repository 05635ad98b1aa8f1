// GL names dropped on a thread without the context, deleted on its thread
// before its next draw, after the gathered draws that use them.
#include "OpenGL.h"
// Part of the GL back end: only its sources see the GL loader.
#include <glad/gl.h>
#include "common/RecursiveMutex.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

namespace dido
{
namespace graphics
{
namespace opengl
{

namespace
{

// Names queued by threads without the context. Process-wide like the context.
struct DeferredDeletes
{
	thread::RecursiveMutex lock;
	std::vector<std::pair<OpenGL::ObjectKind, GLuint>> names;
	// Read before every draw: most find nothing queued without the lock.
	std::atomic<bool> pending{false};
};

DeferredDeletes &deferred()
{
	static DeferredDeletes *d = new DeferredDeletes;
	return *d;
}

} // anonymous

bool OpenGL::isContextThread() const
{
	return contextInitialized && std::this_thread::get_id() == contextThread;
}

void OpenGL::deleteObject(ObjectKind kind, GLuint name)
{
	if (name == 0)
		return;
	if (isContextThread())
	{
		deleteObjectNow(kind, name);
		return;
	}
	// No context on this thread (or none at all): the context's thread deletes
	// it before its next draw. Without a context the name is already gone.
	if (!contextInitialized)
		return;
	DeferredDeletes &d = deferred();
	thread::Lock lock(d.lock);
	d.names.emplace_back(kind, name);
	d.pending = true;
}

void OpenGL::flushDeferredDeletes()
{
	DeferredDeletes &d = deferred();
	if (!d.pending.load(std::memory_order_acquire))
		return;
	std::vector<std::pair<ObjectKind, GLuint>> names;
	{
		thread::Lock lock(d.lock);
		if (!d.pending)
			return;
		names.swap(d.names);
		d.pending = false;
	}
	for (const auto &n : names)
		deleteObjectNow(n.first, n.second);
}

void OpenGL::deleteObjectNow(ObjectKind kind, GLuint name)
{
	switch (kind)
	{
	case OBJECT_TEXTURE:
		if (batch.usesTexture(name))
			flushBatch();
		std::replace(state.boundTextures.begin(), state.boundTextures.end(), name, 0u);
		glDeleteTextures(1, &name);
		break;
	case OBJECT_BUFFER:
		// GL unbinds a buffer it deletes.
		std::replace(std::begin(state.boundBuffers), std::end(state.boundBuffers), name, 0u);
		glDeleteBuffers(1, &name);
		break;
	case OBJECT_PROGRAM:
		if (name == batchProgram)
			flushBatch();
		glDeleteProgram(name);
		break;
	case OBJECT_FRAMEBUFFER:
		// It may be the one the gathered draws go to. GL binds 0 in its
		// place.
		flushBatch();
		std::replace(std::begin(state.framebuffers), std::end(state.framebuffers), name, 0u);
		glDeleteFramebuffers(1, &name);
		break;
	case OBJECT_RENDERBUFFER:
		glDeleteRenderbuffers(1, &name);
		break;
	}
}

} // opengl
} // graphics
} // dido
