/*
 * Owns the decoding worker and registers each new stream with it.
 */
#include "Video.h"
#include "common/Exception.h"

namespace dido
{
namespace video
{
namespace theora
{

Video::Video()
	: worker(new Worker())
	, exitStop(std::make_unique<thread::ExitStop>([this]() { worker->stop(); }))
{
}

Video::~Video()
{
	// The exit hook's callback uses worker, so it goes before the worker is released.
	exitStop.reset();
	worker->stop();
	worker->release();
}

video::VideoStream *Video::newVideoStream(filesystem::File *file)
{
	// Frees the stream if addStream throws; the retain below becomes the caller's reference.
	StrongRef<VideoStream> stream = adopt(new VideoStream(file));
	worker->addStream(stream.get());
	stream->retain();
	return stream.get();
}

} // theora
} // video
} // dido
