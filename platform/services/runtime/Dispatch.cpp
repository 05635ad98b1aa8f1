/*
 * Runs queued and delayed work on detached threads: one for the main queue, four for the global
 * queue. Posting puts work in the ready list or the timer heap and wakes a worker; the run loop
 * moves due timers to the ready list and runs its front item with the mutex released. waitIdle
 * polls both queues and relies on the posted counter being raised before new work is queued.
 */
#include "Dispatch.h"
#include "Log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace dido
{
namespace platform
{

namespace
{

typedef std::chrono::steady_clock Clock;

// About three years.
const double MAX_DELAY_S = 1e8;

// Counts every piece of work handed to any queue, so waitIdle can tell that
// nothing arrived between its looks at the queues.
std::atomic<unsigned long> posted(0);

// Set by each worker as it starts; threads that are not workers keep false.
thread_local bool isMainWorker = false;

class WorkerQueue : public Queue
{
public:
	WorkerQueue(int threads, bool main) : threadCount(threads), main(main) {}

	void async(std::function<void()> work) override
	{
		posted++;
		start();
		{
			std::lock_guard<std::mutex> lock(mutex);
			ready.push_back(std::move(work));
		}
		wake.notify_one();
	}

	void asyncAfter(double seconds, std::function<void()> work) override
	{
		// Written as a negation so that NaN, like zero and negative delays, goes straight to the
		// ready list.
		if (!(seconds > 0))
			return async(std::move(work));

		posted++;
		start();
		{
			std::lock_guard<std::mutex> lock(mutex);
			// Past the clock's range a delay would wrap to "now"; a few years
			// is as good as never for a run.
			auto delay = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::min(seconds, MAX_DELAY_S)));
			timers.push({Clock::now() + delay, sequence++, std::move(work)});
		}
		// Workers may be asleep until a later timer; waking them makes them look at the earliest
		// due time again.
		wake.notify_all();
	}

	bool idle()
	{
		std::lock_guard<std::mutex> lock(mutex);
		return ready.empty() && timers.empty() && running == 0;
	}

private:
	struct Timer
	{
		Clock::time_point due;
		unsigned long sequence; // keeps timers of the same time in order
		std::function<void()> work;
		bool operator>(const Timer &other) const
		{
			return due != other.due ? due > other.due : sequence > other.sequence;
		}
	};

	void start()
	{
		// Threads start with the first post, so a queue that gets no work has none.
		std::call_once(started, [this]() {
			for (int i = 0; i < threadCount; i++)
				std::thread([this]() { run(); }).detach();
		});
	}

	void run()
	{
		isMainWorker = main;
		std::unique_lock<std::mutex> lock(mutex);
		for (;;)
		{
			Clock::time_point now = Clock::now();
			while (!timers.empty() && timers.top().due <= now)
			{
				// top() is const, but moving the work out leaves the heap's order intact: it
				// depends on due and sequence alone, and the pop follows at once.
				ready.push_back(std::move(const_cast<Timer &>(timers.top()).work));
				timers.pop();
			}

			if (!ready.empty())
			{
				std::function<void()> work = std::move(ready.front());
				ready.pop_front();
				// Raised before the lock is released, so idle() can't find the queue empty while
				// this work is still to run.
				running++;
				lock.unlock();
				try
				{
					work();
				}
				catch (const std::exception &e)
				{
					zlogPlain("queued work failed: %s", e.what());
				}
				catch (...)
				{
					zlogPlain("queued work failed");
				}
				// Destroys the captures while the mutex is free: a destructor that posts to this
				// queue would otherwise deadlock.
				work = nullptr;
				lock.lock();
				running--;
				continue;
			}

			if (!timers.empty())
			{
				// A copy: the heap may move while the lock is released.
				Clock::time_point due = timers.top().due;
				wake.wait_until(lock, due);
			}
			else
				wake.wait(lock);
		}
	}

	const int threadCount;
	const bool main;
	std::once_flag started;
	std::mutex mutex;
	std::condition_variable wake;
	std::deque<std::function<void()>> ready;
	std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> timers;
	unsigned long sequence = 0;
	int running = 0;
};

WorkerQueue &mainWorker()
{
	static WorkerQueue *queue = new WorkerQueue(1, true);
	return *queue;
}

WorkerQueue &globalWorkers()
{
	static WorkerQueue *queue = new WorkerQueue(4, false);
	return *queue;
}

} // anonymous

Queue &mainQueue()
{
	return mainWorker();
}

Queue &globalQueue()
{
	return globalWorkers();
}

bool onMainQueue()
{
	return isMainWorker;
}

bool waitIdle(double timeoutSeconds)
{
	auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
	for (;;)
	{
		// A global job may post to the main queue after that queue was found idle, and then
		// finish. Both looks then say idle, but the counter has changed and the loop goes round
		// again. Called from a worker's own job this can't succeed, since that job counts as
		// running.
		unsigned long before = posted.load();
		if (mainWorker().idle() && globalWorkers().idle() && posted.load() == before)
			return true;
		if (Clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
}

} // platform
} // dido
