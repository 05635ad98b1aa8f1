#pragma once

// dido.video: Ogg Theora video streams decoded ahead on the "VideoWorker"
// thread and paced by a clock (real time, another stream's clock, or an audio
// Source).
// Back ends: theora (libogg and libtheora).
// Depends on: the filesystem's File, the thread primitives, the timer's clock
// and sleep, and the audio module's Source for following sound.

#include "common/Module.h"
#include "VideoStream.h"

namespace dido
{
namespace filesystem
{
class File;
}

namespace video
{

class Video : public Module
{
public:
	// The one creation point: the first of the module's back ends that starts.
	static Video *create();

	virtual ~Video() {}

	ModuleType getModuleType() const override { return MODULE_VIDEO; }

	// A new stream owned by the caller, over a file open for reading.
	virtual VideoStream *newVideoStream(filesystem::File *file) = 0;
};

} // video
} // dido
