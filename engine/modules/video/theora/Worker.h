#pragma once

#include "VideoStream.h"
#include "common/threads.h"

#include <vector>

namespace dido
{
namespace video
{
namespace theora
{

// The "VideoWorker" thread: advances every stream's clock and decodes ahead.
// Started by the first stream; sleeps on its condition while none is registered.
class Worker : public thread::Threadable
{
public:
	Worker();
	~Worker() override;

	void addStream(VideoStream *stream);
	// Ends the thread and waits for it; later calls do nothing.
	void stop();
	void threadFunction() override;

	// For tests: the streams the worker still holds.
	size_t getStreamCount();

private:
	std::vector<StrongRef<VideoStream>> streams;
	thread::MutexRef mutex;
	thread::ConditionalRef cond;
	bool stopping = false;
	bool started = false;
	bool joined = false;
};

} // theora
} // video
} // dido
