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
{
	if (!worker->start())
	{
		worker->release();
		throw Exception("Could not start the video worker");
	}
}

Video::~Video()
{
	worker->stop();
	worker->release();
}

video::VideoStream *Video::newVideoStream(filesystem::File *file)
{
	VideoStream *stream = new VideoStream(file);
	worker->addStream(stream);
	return stream;
}

} // theora
} // video
} // dido
