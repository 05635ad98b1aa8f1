/*
 * Implements the clocks that pace a video and the stream calls that forward to the current one.
 * DeltaSync adds up elapsed time, while SourceSync reads an audio Source and falls back to a
 * DeltaSync of its own. The stream's play, pause, seek and tell act on whichever clock getSync
 * returns.
 */
#include "VideoStream.h"
#include "modules/audio/Source.h"

namespace dido
{
namespace video
{

VideoStream::Frame::~Frame()
{
	delete[] yPlane;
	delete[] cbPlane;
	delete[] crPlane;
}

// Position goes first, then the play state, so a clock that starts here starts from the copied
// position.
void VideoStream::FrameSync::copyState(const FrameSync *other)
{
	seek(other->tell());
	if (other->isPlaying())
		play();
	else
		pause();
}

void VideoStream::DeltaSync::update(double dt)
{
	// The lock makes the read and the write one step, so a seek from another thread is not
	// overwritten. At 2.0 s, a dt of 0.5 at speed 1 gives 2.5 s.
	thread::Lock l(mutex);
	if (playing)
		position = position + dt * speed;
}

void VideoStream::DeltaSync::seek(double seconds)
{
	thread::Lock l(mutex);
	position = seconds;
}

VideoStream::SourceSync::SourceSync(audio::Source *source)
	: source(source)
{
}

double VideoStream::SourceSync::getPosition() const
{
	return alone ? own.getPosition() : source->tell(audio::Source::UNIT_SECONDS);
}

void VideoStream::SourceSync::update(double dt)
{
	if (alone)
		own.update(dt);
}

void VideoStream::SourceSync::play()
{
	if (source->play())
	{
		alone = false;
		return;
	}
	// The own clock runs before alone is set, so a thread that sees alone finds it already
	// playing.
	own.play();
	alone = true;
}

void VideoStream::SourceSync::pause()
{
	source->pause();
	own.pause();
}

void VideoStream::SourceSync::seek(double seconds)
{
	source->seek((float) seconds, audio::Source::UNIT_SECONDS);
	// Kept in step even while the Source leads, so a later play that falls back starts from the
	// sought position.
	own.seek(seconds);
}

bool VideoStream::SourceSync::isPlaying() const
{
	return alone ? own.isPlaying() : !source->isStopped() && !source->isPaused();
}

void VideoStream::play()
{
	getSync()->play();
}

void VideoStream::pause()
{
	getSync()->pause();
}

void VideoStream::seek(double seconds)
{
	getSync()->seek(seconds);
}

double VideoStream::tell() const
{
	return getSync()->tell();
}

bool VideoStream::isPlaying() const
{
	return getSync()->isPlaying();
}

void VideoStream::setSync(FrameSync *sync)
{
	thread::Lock l(syncMutex);
	frameSync.set(sync);
}

StrongRef<VideoStream::FrameSync> VideoStream::getSync() const
{
	// The reference is taken under the lock, so setSync on another thread cannot free the clock in
	// between.
	thread::Lock l(syncMutex);
	return frameSync;
}

} // video
} // dido
