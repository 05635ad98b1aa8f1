#include "threads.h"
#include "sdl/threads.h"

namespace dido
{
namespace thread
{

EmptyLock::EmptyLock()
	: mutex(nullptr)
{
}

EmptyLock::~EmptyLock()
{
	if (mutex)
		mutex->unlock();
}

// The new mutex is taken before the old one goes, so the holder is never
// without a lock while passing from one to the next.
void EmptyLock::setLock(Mutex *m)
{
	if (m)
		m->lock();
	if (mutex)
		mutex->unlock();
	mutex = m;
}

void EmptyLock::setLock(Mutex &m)
{
	setLock(&m);
}

Threadable::Threadable()
	: owner(newThread(this))
{
}

Threadable::~Threadable()
{
	delete owner;
}

bool Threadable::start()
{
	return owner->start();
}

void Threadable::wait()
{
	owner->wait();
}

bool Threadable::isRunning() const
{
	return owner->isRunning();
}

const char *Threadable::getThreadName() const
{
	return threadName.empty() ? nullptr : threadName.c_str();
}

MutexRef::MutexRef()
	: mutex(newMutex())
{
}

MutexRef::~MutexRef()
{
	delete mutex;
}

ConditionalRef::ConditionalRef()
	: conditional(newConditional())
{
}

ConditionalRef::~ConditionalRef()
{
	delete conditional;
}

bool heldByCaller(const Mutex &m)
{
	const sdl::Mutex *own = dynamic_cast<const sdl::Mutex *>(&m);
	return own == nullptr || own->heldByCaller();
}

Mutex *newMutex()
{
	return new sdl::Mutex();
}

Conditional *newConditional()
{
	return new sdl::Conditional();
}

Thread *newThread(Threadable *t)
{
	return new sdl::Thread(t);
}

} // thread
} // dido
