#pragma once

#include "common/Object.h"

#include <functional>
#include <string>

namespace dido
{
namespace thread
{

// Recursive: the holder may lock again and must unlock as often.
class Mutex
{
public:
	virtual ~Mutex() {}

	virtual void lock() = 0;
	virtual void unlock() = 0;
};

class Conditional
{
public:
	virtual ~Conditional() {}

	virtual void signal() = 0;
	virtual void broadcast() = 0;

	// The caller holds the mutex. A negative time-out waits without limit.
	// True when woken, false on time-out or error.
	virtual bool wait(Mutex *mutex, int timeout = -1) = 0;
};

class Thread
{
public:
	virtual ~Thread() {}

	virtual bool start() = 0;
	virtual void wait() = 0;
	virtual bool isRunning() = 0;
};

// Holds a mutex locked for the length of a scope.
class Lock
{
public:
	Lock(Mutex *m) : mutex(m) { mutex->lock(); }
	Lock(Mutex &m) : mutex(&m) { mutex->lock(); }
	~Lock() { mutex->unlock(); }

	Lock(const Lock &) = delete;
	Lock &operator=(const Lock &) = delete;

private:
	Mutex *mutex;
};

// A Lock whose mutex is set, and may be changed, after construction.
class EmptyLock
{
public:
	EmptyLock();
	~EmptyLock();

	EmptyLock(const EmptyLock &) = delete;
	EmptyLock &operator=(const EmptyLock &) = delete;

	void setLock(Mutex *m);
	void setLock(Mutex &m);

private:
	Mutex *mutex;
};

// An object whose threadFunction() runs on its own OS thread.
// A run holds a reference to the object, so it lives until the run ends.
class Threadable : public Object
{
public:
	Threadable();
	virtual ~Threadable();

	Threadable(const Threadable &) = delete;
	Threadable &operator=(const Threadable &) = delete;

	virtual void threadFunction() = 0;

	bool start();
	void wait();
	bool isRunning() const;

	// Null when no name is set, so the OS thread gets none.
	const char *getThreadName() const;

protected:
	Thread *owner;
	std::string threadName;
};

// A worker of the engine's own (the audio pool, the video worker) calls into
// libraries that tear themselves down as the process exits. Its owner
// registers how to stop it before starting it. The first registration installs
// the engine's exit handler; it runs before those libraries' teardown (exit
// handlers run newest first, and the libraries' own run as they unload) and
// stops every worker still registered. Scripts' threads run on through the
// exit: an owner may also give how to close its library to them, which runs
// once every worker has stopped (a worker may wait on what a close holds).
class ExitStop
{
public:
	explicit ExitStop(std::function<void()> stop, std::function<void()> close = nullptr);
	// The owner drops its registration before stopping the worker itself.
	// Once the process exits, neither this nor the constructor returns: the
	// exit handler stops the worker, and an owner torn down beside the
	// libraries would race their teardown.
	~ExitStop();

	ExitStop(const ExitStop &) = delete;
	ExitStop &operator=(const ExitStop &) = delete;

	// Installs the exit handler again, so it runs before every one installed
	// so far: for an owner that has just set up a library that installs an
	// exit handler of its own (libcurl's OpenSSL). Once per process.
	static void installHandler();

private:
	static void stopAll();

	std::function<void()> stop;
	std::function<void()> close;
};

// Owns a mutex for its whole life.
class MutexRef
{
public:
	MutexRef();
	~MutexRef();

	MutexRef(const MutexRef &) = delete;
	MutexRef &operator=(const MutexRef &) = delete;

	operator Mutex *() const { return mutex; }
	Mutex *operator->() const { return mutex; }

private:
	Mutex *mutex;
};

// Owns a condition variable for its whole life.
class ConditionalRef
{
public:
	ConditionalRef();
	~ConditionalRef();

	ConditionalRef(const ConditionalRef &) = delete;
	ConditionalRef &operator=(const ConditionalRef &) = delete;

	operator Conditional *() const { return conditional; }
	Conditional *operator->() const { return conditional; }

private:
	Conditional *conditional;
};

// For assertions: whether the calling thread holds m. Only the engine's own
// mutexes can tell; any other answers true.
bool heldByCaller(const Mutex &m);

// The caller owns what these return.
Mutex *newMutex();
Conditional *newConditional();
Thread *newThread(Threadable *t);

} // thread
} // dido
