#include "Worker.h"
#include "modules/timer/Timer.h"
#include "common/Exception.h"

namespace dido
{
namespace video
{
namespace theora
{

Worker::Worker()
{
	threadName = "VideoWorker";
}

Worker::~Worker()
{
	stop();
	streams.clear();
}

void Worker::addStream(VideoStream *stream)
{
	thread::Lock l(mutex);
	// The thread starts with the first stream: a game without video has none.
	if (!started)
	{
		if (joined || !start())
			throw Exception("Could not start the video worker");
		started = true;
	}
	streams.emplace_back(stream);
	cond->broadcast();
}

size_t Worker::getStreamCount()
{
	thread::Lock l(mutex);
	return streams.size();
}

void Worker::stop()
{
	{
		thread::Lock l(mutex);
		if (joined)
			return;
		stopping = true;
		joined = true;
		cond->broadcast();
		if (!started)
			return;
	}
	wait();
}

void Worker::threadFunction()
{
	double last = timer::Timer::getTime();
	for (;;)
	{
		sleep(2);
		thread::Lock l(mutex);
		for (;;)
		{
			if (stopping)
				return;
			if (!streams.empty())
				break;
			cond->wait(mutex);
			// Time spent idle never counts.
			last = timer::Timer::getTime();
		}

		double now = timer::Timer::getTime();
		double dt = now - last;
		for (auto it = streams.begin(); it != streams.end(); ++it)
		{
			// Only the worker holds it: nobody can pick it up again.
			if ((*it)->getReferenceCount() == 1)
			{
				streams.erase(it);
				break;
			}
			(*it)->threadedFillBackBuffer(dt);
		}
		last = now;
	}
}

} // theora
} // video
} // dido
