#include "Worker.h"
#include "modules/timer/Timer.h"
#include "common/Exception.h"

#include <algorithm>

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
	// Streams kept past this worker wait for the next boot's.
	for (auto &stream : streams)
		stream->setAttached(false);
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
	stream->setAttached(true);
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
		// Every stream only the worker holds goes in this pass (nobody can
		// pick it up again), however many were dropped at once; the rest keep
		// their order and are filled.
		streams.erase(std::remove_if(streams.begin(), streams.end(),
			[](const StrongRef<VideoStream> &s) { return s->getReferenceCount() == 1; }), streams.end());
		for (auto &stream : streams)
			stream->threadedFillBackBuffer(dt);
		last = now;
	}
}

} // theora
} // video
} // dido
