#include "threads.h"

namespace dido
{
namespace thread
{
namespace sdl
{

Thread::Thread(Threadable *t)
	: threadable(t)
	, running(false)
	, handle(nullptr)
	, threadId(0)
{
}

Thread::~Thread()
{
	// Either a finished run nobody waited for, or the Threadable is being
	// destroyed on its own thread as the run ends: the OS reclaims it.
	Lock l(mutex);
	if (handle)
		SDL_DetachThread(handle);
}

bool Thread::start()
{
	Lock l(mutex);

	if (running)
		return false;

	// A finished run that was never waited for. No waiter holds this handle:
	// a waiter takes it out under the same lock before joining.
	if (handle)
	{
		SDL_WaitThread(handle, nullptr);
		handle = nullptr;
	}

	threadId = 0;

	// The run's own reference, taken before the OS thread can run.
	threadable->retain();
	handle = SDL_CreateThread(runner, threadable->getThreadName(), this);
	running = handle != nullptr;
	if (!running)
		threadable->release();

	return running;
}

void Thread::wait()
{
	// Joining itself would free the handle of a running thread.
	if (threadId.load() == SDL_ThreadID())
		return;

	Lock joining(joinMutex);

	SDL_Thread *joined;
	{
		Lock l(mutex);
		joined = handle;
		if (joined == nullptr)
			return;
		handle = nullptr;
	}

	// Outside the lock, so isRunning and the run's own clearing of running
	// never wait for the join. The run cleared running before it ended, and
	// a start made meanwhile owns running now, so it is left alone here.
	SDL_WaitThread(joined, nullptr);
}

bool Thread::isRunning()
{
	Lock l(mutex);
	return running;
}

int Thread::runner(void *data)
{
	Thread *self = static_cast<Thread *>(data);
	Threadable *t = self->threadable;

	self->threadId = SDL_ThreadID();

	t->threadFunction();

	{
		Lock l(self->mutex);
		self->running = false;
	}

	// May destroy the Threadable, and this Thread with it: touch neither after.
	t->release();
	return 0;
}

} // sdl
} // thread
} // dido
