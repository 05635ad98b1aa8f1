#pragma once

// Stand-ins for the device's dispatch queues. Clients deliver every callback
// through one of them, never on the caller's stack, so a service never sees
// its own call come back while it holds a lock.
//
// - mainQueue(): one serial worker, where the device runs main-queue work and
//   delivers application events.
// - globalQueue(): a small pool with timers, the global queue of default priority.
//
// Both are created on first use and live for the rest of the process (work may
// still be running while the process exits).

#include <functional>

namespace dido
{
namespace platform
{

class Queue
{
public:
	virtual ~Queue() {}
	virtual void async(std::function<void()> work) = 0;
	virtual void asyncAfter(double seconds, std::function<void()> work) = 0;
};

Queue &mainQueue();
Queue &globalQueue();

// Whether the calling thread is the main queue's worker.
bool onMainQueue();

// Waits until no queue has work queued, running or scheduled; false when the
// time ran out first.
bool waitIdle(double timeoutSeconds);

} // platform
} // dido
