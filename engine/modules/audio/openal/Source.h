#pragma once

#include "modules/audio/Source.h"
#include "modules/sound/Decoder.h"
#include "modules/sound/SoundData.h"
#include "common/Exception.h"
#include "common/StrongRef.h"
#include "Pool.h"

#include <AL/al.h>

namespace dido
{
namespace audio
{
namespace openal
{

class InvalidFormatException : public Exception
{
public:
	InvalidFormatException(int channels, int bitdepth)
		: Exception("%d-channel Sources with %d bits per sample are not supported.", channels, bitdepth)
	{
	}
};

class SpatialSupportException : public Exception
{
public:
	SpatialSupportException()
		: Exception("This spatial audio functionality is only available for mono Sources. Ensure the Source is not multi-channel before calling this function.")
	{
	}
};

// One OpenAL buffer holding a whole sound; clones of a static Source share it.
class StaticDataBuffer : public Object
{
public:
	StaticDataBuffer(ALenum format, const ALvoid *data, size_t bytes, ALsizei freq);
	virtual ~StaticDataBuffer();

	ALuint getBuffer() const { return buffer; }
	ALsizei getSize() const { return size; }

private:
	ALuint buffer;
	ALsizei size;
};

class Source : public audio::Source
{
public:
	Source(Pool *pool, sound::SoundData *soundData);
	Source(Pool *pool, sound::Decoder *decoder);
	Source(const Source &s);
	virtual ~Source();

	#include "modules/audio/SourceOverrides.h"

	// Called by the pool under its mutex.
	virtual void seekAtomic(float offset, void *unit);
	virtual float tellAtomic(void *unit) const;
	virtual double getDurationAtomic(void *unit);
	bool playAtomic();
	void stopAtomic();
	void pauseAtomic();
	void resumeAtomic();
	void rewindAtomic();
	// Holds an OpenAL source that OpenAL has stopped (not paused by the script).
	bool hasEnded() const;
	// The OpenAL source lent by the pool, while valid.
	ALuint getSourceName() const { return source; }

	static ALenum getFormat(int channels, int bitDepth);

	static const unsigned int MAX_BUFFERS = 8;

private:
	// Its sound queued from where the decoder is (a static one: its buffer).
	void queueAtomic();
	// A stream started again from where the decoder is: playing, or a paused
	// one queued there and still paused, silent.
	void restartStreamAtomic();
	Source(Pool *pool, Type type, int sampleRate, int channels, int bitDepth);

	// A property's field, sent to the held OpenAL source while valid; the
	// getters read OpenAL back while valid. Mono-only ones throw first.
	void setFloat(ALenum param, float &field, float value, bool monoOnly);
	float getFloat(ALenum param, float field, bool monoOnly) const;
	void setVector(ALenum param, float *field, const float *v);
	void getVector(ALenum param, const float *field, float *v) const;

	void reset();
	int streamAtomic(ALuint buffer, sound::Decoder *d);
	ALint getState() const;
	// What isStopped and isFinished answer, for callers that hold the pool's mutex.
	bool stoppedLocked() const;
	bool finishedLocked() const;
	bool queuedPastEnd() const;
	double streamPlace() const;

	StrongRef<Pool> pool;
	ALuint source;
	bool valid;
	ALuint streamBuffers[MAX_BUFFERS];
	StrongRef<StaticDataBuffer> staticBuffer;

	float pitch;
	float volume;
	float position[3];
	float velocity[3];
	float direction[3];
	bool relative;
	bool looping;
	bool paused;
	float minVolume;
	float maxVolume;
	float referenceDistance;
	float rolloffFactor;
	float maxDistance;
	int coneInnerAngle;
	int coneOuterAngle;
	float coneOuterVolume;

	// A stream's place: where the decoder stands (the next buffer streamed
	// starts there), and where in the sound each queued buffer starts, in
	// queue order. A loop shows as a buffer that starts back at 0.
	struct Segment
	{
		double start;
		double frames;
	};
	double decodedAt;
	Segment segments[MAX_BUFFERS];
	unsigned int segmentHead;
	unsigned int segmentCount;
	int sampleRate;
	int channels;
	int bitDepth;

	StrongRef<sound::Decoder> decoder;
};

} // openal
} // audio
} // dido
