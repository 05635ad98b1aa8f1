#include "Source.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace dido
{
namespace audio
{
namespace openal
{

StaticDataBuffer::StaticDataBuffer(ALenum format, const ALvoid *data, size_t bytes, ALsizei freq)
	: buffer(0)
	, size(0)
{
	// OpenAL counts a buffer's bytes in an int: a larger size would wrap.
	if (bytes > (size_t) INT_MAX)
		throw Exception("Sound data of %llu bytes is too large for a static Source (at most %d bytes).",
			(unsigned long long) bytes, INT_MAX);
	size = (ALsizei) bytes;

	alGetError();
	alGenBuffers(1, &buffer);
	if (alGetError() != AL_NO_ERROR)
		throw Exception("Could not create a buffer for the sound data.");
	alBufferData(buffer, format, data, size, freq);
	// Refused (out of memory): a Source on it would play nothing.
	if (alGetError() != AL_NO_ERROR)
	{
		alDeleteBuffers(1, &buffer);
		throw Exception("Could not create a buffer for the sound data.");
	}
}

StaticDataBuffer::~StaticDataBuffer()
{
	alDeleteBuffers(1, &buffer);
}

namespace
{

// Property setters and getters take the pool's mutex too: they read valid and
// source, which the AudioPool thread changes under it. So does making and
// deleting buffers: at exit that lock keeps scripts' threads out of OpenAL's
// teardown.
typedef thread::Lock PoolLock;

} // anonymous

// The start values of every property, for both kinds.
Source::Source(Pool *pool, Type type, int sampleRate, int channels, int bitDepth)
	: audio::Source(type)
	, pool(pool)
	, source(0)
	, valid(false)
	, streamBuffers()
	, pitch(1.0f)
	, volume(1.0f)
	, position()
	, velocity()
	, direction()
	, relative(false)
	, looping(false)
	, paused(false)
	, minVolume(0.0f)
	, maxVolume(1.0f)
	, referenceDistance(1.0f)
	, rolloffFactor(1.0f)
	, maxDistance(1000000.0f)
	, coneInnerAngle(360)
	, coneOuterAngle(360)
	, coneOuterVolume(0.0f)
	, decodedAt(0.0)
	, segments()
	, segmentHead(0)
	, segmentCount(0)
	, sampleRate(sampleRate)
	, channels(channels)
	, bitDepth(bitDepth)
{
	if (getFormat(channels, bitDepth) == 0)
		throw InvalidFormatException(channels, bitDepth);
}

Source::Source(Pool *pool, sound::SoundData *soundData)
	: Source(pool, TYPE_STATIC, soundData->getSampleRate(), soundData->getChannels(), soundData->getBitDepth())
{
	PoolLock lock(pool->getMutex());
	staticBuffer = adopt(new StaticDataBuffer(getFormat(channels, bitDepth), soundData->getData(), soundData->getSize(), sampleRate));
}

Source::Source(Pool *pool, sound::Decoder *decoder)
	: Source(pool, TYPE_STREAM, decoder->getSampleRate(), decoder->getChannels(), decoder->getBitDepth())
{
	this->decoder.set(decoder);
	PoolLock lock(pool->getMutex());
	alGenBuffers(MAX_BUFFERS, streamBuffers);
}

// The settings are copied under the pool's lock: other threads may be
// turning them meanwhile. The decoder is cloned outside it, so a slow clone
// holds up no pool pass.
Source::Source(const Source &s)
	: Source(s.pool.get(), s.sourceType, s.sampleRate, s.channels, s.bitDepth)
{
	StrongRef<sound::Decoder> copied;
	if (sourceType == TYPE_STREAM && s.decoder)
		copied = adopt(s.decoder->clone());

	PoolLock lock(pool->getMutex());
	staticBuffer = s.staticBuffer;
	decoder = copied;
	pitch = s.pitch;
	volume = s.volume;
	memcpy(position, s.position, sizeof(position));
	memcpy(velocity, s.velocity, sizeof(velocity));
	memcpy(direction, s.direction, sizeof(direction));
	relative = s.relative;
	looping = s.looping;
	minVolume = s.minVolume;
	maxVolume = s.maxVolume;
	referenceDistance = s.referenceDistance;
	rolloffFactor = s.rolloffFactor;
	maxDistance = s.maxDistance;
	coneInnerAngle = s.coneInnerAngle;
	coneOuterAngle = s.coneOuterAngle;
	coneOuterVolume = s.coneOuterVolume;

	if (sourceType == TYPE_STREAM)
		alGenBuffers(MAX_BUFFERS, streamBuffers);
}

Source::~Source()
{
	PoolLock lock(pool->getMutex());
	if (valid)
		pool->stop(this);

	if (sourceType == TYPE_STREAM)
		alDeleteBuffers(MAX_BUFFERS, streamBuffers);
	// The last Source sharing the buffer deletes it, under the lock too.
	staticBuffer.set(nullptr);
}

audio::Source *Source::clone()
{
	return new Source(*this);
}

bool Source::play()
{
	PoolLock lock(pool->getMutex());

	if (valid && paused)
	{
		pool->resume(this);
		return true;
	}

	valid = pool->play(this, source);
	return valid;
}

void Source::stop()
{
	PoolLock lock(pool->getMutex());

	if (!stoppedLocked())
	{
		pool->stop(this);
		pool->softRewind(this);
	}
}

void Source::pause()
{
	PoolLock lock(pool->getMutex());
	pool->pause(this);
}

void Source::resume()
{
	PoolLock lock(pool->getMutex());
	pool->resume(this);
}

void Source::rewind()
{
	PoolLock lock(pool->getMutex());
	pool->rewind(this);
}

ALint Source::getState() const
{
	// Left as stopped when no context is current and OpenAL writes nothing.
	ALint state = AL_STOPPED;
	alGetSourcei(source, AL_SOURCE_STATE, &state);
	return state;
}

bool Source::isStopped() const
{
	PoolLock lock(pool->getMutex());
	return stoppedLocked();
}

bool Source::stoppedLocked() const
{
	if (!valid || getState() != AL_STOPPED)
		return !valid;
	// A stream whose queue ran dry between passes is stopped by OpenAL, but
	// the pool plays it on until its sound has ended.
	return sourceType == TYPE_STATIC || (!looping && decoder->isFinished());
}

bool Source::isPaused() const
{
	PoolLock lock(pool->getMutex());
	if (!valid)
		return false;
	// OpenAL leaves a stream paused while it had run dry stopped, and one
	// paused and then moved waits in its initial state.
	ALint state = getState();
	return state == AL_PAUSED || (paused && (state == AL_INITIAL || (state == AL_STOPPED && !stoppedLocked())));
}

bool Source::isFinished() const
{
	PoolLock lock(pool->getMutex());
	return finishedLocked();
}

bool Source::finishedLocked() const
{
	if (sourceType == TYPE_STATIC)
		return stoppedLocked();
	return stoppedLocked() && !looping && decoder->isFinished();
}

bool Source::hasEnded() const
{
	return valid && !paused && stoppedLocked();
}

// Called by the pool's pass, with the pool's mutex held.
bool Source::update()
{
	if (!valid)
		return false;

	if (sourceType == TYPE_STATIC)
	{
		alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
		return !stoppedLocked();
	}

	if (!looping && finishedLocked())
		return false;

	ALint processed = 0;
	alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
	bool refilled = processed > 0;

	while (processed-- > 0)
	{
		ALuint buffer = 0;
		alSourceUnqueueBuffers(source, 1, &buffer);
		if (segmentCount > 0)
		{
			segmentHead = (segmentHead + 1) % MAX_BUFFERS;
			segmentCount--;
		}

		if (streamAtomic(buffer, decoder.get()) > 0)
			alSourceQueueBuffers(source, 1, &buffer);
	}

	// A stream that ran dry before this pass was stopped by OpenAL: with
	// buffers queued again it plays on instead of staying silent in the pool.
	// Only a pass that found played buffers can find it so.
	if (refilled && !paused && getState() == AL_STOPPED)
	{
		ALint queued = 0;
		alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
		// Nothing was left to queue: the decoder can give no more.
		if (queued == 0)
			return false;
		alSourcePlay(source);
	}

	return true;
}

void Source::setFloat(ALenum param, float &field, float value, bool monoOnly)
{
	if (monoOnly && channels > 1)
		throw SpatialSupportException();
	PoolLock lock(pool->getMutex());
	if (valid)
		alSourcef(source, param, value);
	field = value;
}

float Source::getFloat(ALenum param, float field, bool monoOnly) const
{
	if (monoOnly && channels > 1)
		throw SpatialSupportException();
	PoolLock lock(pool->getMutex());
	if (valid)
		alGetSourcef(source, param, &field);
	return field;
}

void Source::setVector(ALenum param, float *field, const float *v)
{
	if (channels > 1)
		throw SpatialSupportException();
	PoolLock lock(pool->getMutex());
	if (valid)
		alSourcefv(source, param, v);
	memcpy(field, v, 3 * sizeof(float));
}

void Source::getVector(ALenum param, const float *field, float *v) const
{
	if (channels > 1)
		throw SpatialSupportException();
	PoolLock lock(pool->getMutex());
	memcpy(v, field, 3 * sizeof(float));
	if (valid)
		alGetSourcefv(source, param, v);
}

void Source::setPitch(float p)
{
	setFloat(AL_PITCH, pitch, p, false);
}

float Source::getPitch() const
{
	return getFloat(AL_PITCH, pitch, false);
}

void Source::setVolume(float v)
{
	setFloat(AL_GAIN, volume, v, false);
}

float Source::getVolume() const
{
	return getFloat(AL_GAIN, volume, false);
}

void Source::seek(float offset, Unit unit)
{
	PoolLock lock(pool->getMutex());
	pool->seek(this, offset, &unit);
}

float Source::tell(Unit unit)
{
	PoolLock lock(pool->getMutex());
	return pool->tell(this, &unit);
}

double Source::getDuration(Unit unit)
{
	PoolLock lock(pool->getMutex());
	return pool->getDuration(this, &unit);
}

void Source::setPosition(float *v)
{
	setVector(AL_POSITION, position, v);
}

void Source::getPosition(float *v) const
{
	getVector(AL_POSITION, position, v);
}

void Source::setVelocity(float *v)
{
	setVector(AL_VELOCITY, velocity, v);
}

void Source::getVelocity(float *v) const
{
	getVector(AL_VELOCITY, velocity, v);
}

void Source::setDirection(float *v)
{
	setVector(AL_DIRECTION, direction, v);
}

void Source::getDirection(float *v) const
{
	getVector(AL_DIRECTION, direction, v);
}

namespace
{

// Radians to whole degrees, truncated toward zero, without an undefined conversion.
int toDegrees(float radians)
{
	float d = radians * 57.29578f;
	if (!(d == d))
		return 0;
	return (int) std::max(-2147483520.0f, std::min(2147483520.0f, d));
}

} // anonymous

void Source::setCone(float innerAngle, float outerAngle, float outerVolume)
{
	if (channels > 1)
		throw SpatialSupportException();
	PoolLock lock(pool->getMutex());

	coneInnerAngle = toDegrees(innerAngle);
	coneOuterAngle = toDegrees(outerAngle);
	coneOuterVolume = outerVolume;

	if (valid)
	{
		alSourcei(source, AL_CONE_INNER_ANGLE, coneInnerAngle);
		alSourcei(source, AL_CONE_OUTER_ANGLE, coneOuterAngle);
		alSourcef(source, AL_CONE_OUTER_GAIN, coneOuterVolume);
	}
}

void Source::getCone(float &innerAngle, float &outerAngle, float &outerVolume) const
{
	if (channels > 1)
		throw SpatialSupportException();
	PoolLock lock(pool->getMutex());
	innerAngle = (float) coneInnerAngle * 0.017453292f;
	outerAngle = (float) coneOuterAngle * 0.017453292f;
	outerVolume = coneOuterVolume;
}

void Source::setRelative(bool enable)
{
	if (channels > 1)
		throw SpatialSupportException();
	PoolLock lock(pool->getMutex());
	if (valid)
		alSourcei(source, AL_SOURCE_RELATIVE, enable ? AL_TRUE : AL_FALSE);
	relative = enable;
}

bool Source::isRelative() const
{
	if (channels > 1)
		throw SpatialSupportException();
	PoolLock lock(pool->getMutex());
	return relative;
}

void Source::setLooping(bool enable)
{
	PoolLock lock(pool->getMutex());
	if (valid && sourceType == TYPE_STATIC)
		alSourcei(source, AL_LOOPING, enable ? AL_TRUE : AL_FALSE);
	bool unloop = !enable && looping && valid && sourceType == TYPE_STREAM && queuedPastEnd();
	looping = enable;
	// What is queued past the end would still play: the stream goes on from
	// where it is with only what is left of the sound.
	if (unloop)
	{
		double at = streamPlace();
		if (decoder->seek((float) (at / decoder->getSampleRate())))
		{
			decodedAt = at;
			restartStreamAtomic();
		}
	}
}

bool Source::isLooping() const
{
	PoolLock lock(pool->getMutex());
	return looping;
}

void Source::setMinVolume(float v)
{
	setFloat(AL_MIN_GAIN, minVolume, v, false);
}

float Source::getMinVolume() const
{
	return getFloat(AL_MIN_GAIN, minVolume, false);
}

void Source::setMaxVolume(float v)
{
	setFloat(AL_MAX_GAIN, maxVolume, v, false);
}

float Source::getMaxVolume() const
{
	return getFloat(AL_MAX_GAIN, maxVolume, false);
}

void Source::setReferenceDistance(float distance)
{
	setFloat(AL_REFERENCE_DISTANCE, referenceDistance, distance, true);
}

float Source::getReferenceDistance() const
{
	return getFloat(AL_REFERENCE_DISTANCE, referenceDistance, true);
}

void Source::setRolloffFactor(float factor)
{
	setFloat(AL_ROLLOFF_FACTOR, rolloffFactor, factor, true);
}

float Source::getRolloffFactor() const
{
	return getFloat(AL_ROLLOFF_FACTOR, rolloffFactor, true);
}

void Source::setMaxDistance(float distance)
{
	setFloat(AL_MAX_DISTANCE, maxDistance, std::min(distance, 1000000.0f), true);
}

float Source::getMaxDistance() const
{
	return getFloat(AL_MAX_DISTANCE, maxDistance, true);
}

int Source::getChannels() const
{
	return channels;
}

void Source::reset()
{
	alSourcei(source, AL_BUFFER, 0);
	alSourcefv(source, AL_POSITION, position);
	alSourcefv(source, AL_VELOCITY, velocity);
	alSourcefv(source, AL_DIRECTION, direction);
	alSourcef(source, AL_PITCH, pitch);
	alSourcef(source, AL_GAIN, volume);
	alSourcef(source, AL_MIN_GAIN, minVolume);
	alSourcef(source, AL_MAX_GAIN, maxVolume);
	alSourcef(source, AL_REFERENCE_DISTANCE, referenceDistance);
	alSourcef(source, AL_ROLLOFF_FACTOR, rolloffFactor);
	alSourcef(source, AL_MAX_DISTANCE, maxDistance);
	alSourcei(source, AL_LOOPING, sourceType == TYPE_STATIC && looping ? AL_TRUE : AL_FALSE);
	alSourcei(source, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
	alSourcei(source, AL_CONE_INNER_ANGLE, coneInnerAngle);
	alSourcei(source, AL_CONE_OUTER_ANGLE, coneOuterAngle);
	alSourcef(source, AL_CONE_OUTER_GAIN, coneOuterVolume);
}

void Source::queueAtomic()
{
	reset();

	if (sourceType == TYPE_STATIC)
		alSourcei(source, AL_BUFFER, (ALint) staticBuffer->getBuffer());
	else
	{
		unsigned int filled = 0;
		while (filled < MAX_BUFFERS)
		{
			if (streamAtomic(streamBuffers[filled], decoder.get()) <= 0)
				break;
			filled++;
			if (decoder->isFinished())
				break;
		}
		if (filled > 0)
			alSourceQueueBuffers(source, (ALsizei) filled, streamBuffers);
	}
	valid = true;
}

bool Source::playAtomic()
{
	queueAtomic();
	alGetError();
	alSourcePlay(source);
	return alGetError() == AL_NO_ERROR;
}

void Source::restartStreamAtomic()
{
	bool wasPaused = paused;
	stopAtomic();
	if (!wasPaused)
	{
		playAtomic();
		return;
	}
	// Played and paused again, the mixer could take a moment of it between
	// the two: queued and rewound, it waits in its initial state, where play
	// starts it from its first buffer.
	queueAtomic();
	alSourceRewind(source);
	paused = true;
}

void Source::stopAtomic()
{
	if (valid)
	{
		alSourceStop(source);
		if (sourceType == TYPE_STREAM)
		{
			ALint queued = 0;
			alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
			for (ALint i = 0; i < queued; i++)
			{
				ALuint buffer = 0;
				alSourceUnqueueBuffers(source, 1, &buffer);
			}
		}
		alSourcei(source, AL_BUFFER, 0);
	}

	segmentHead = 0;
	segmentCount = 0;
	valid = false;
	paused = false;
}

void Source::pauseAtomic()
{
	if (valid)
	{
		alSourcePause(source);
		paused = true;
	}
}

void Source::resumeAtomic()
{
	if (valid && paused)
	{
		alSourcePlay(source);
		paused = false;
	}
}

void Source::rewindAtomic()
{
	if (valid && sourceType == TYPE_STATIC)
	{
		// A paused one is moved to its start and stays paused: rewound, OpenAL
		// would leave it in its initial state, which reads as playing and
		// drops a seek's position until it plays.
		if (paused)
			alSourcef(source, AL_SAMPLE_OFFSET, 0.0f);
		else
		{
			alSourceRewind(source);
			alSourcePlay(source);
		}
	}
	else if (valid && sourceType == TYPE_STREAM)
	{
		decoder->rewind();
		decodedAt = 0.0;
		restartStreamAtomic();
	}
	else if (sourceType == TYPE_STREAM)
	{
		decoder->rewind();
		decodedAt = 0.0;
	}
}

void Source::seekAtomic(float offset, void *unit)
{
	// Callers other than the Lua check (a video following this Source) may
	// ask for a place before the start or none at all: refused, as OpenAL
	// refuses it for a static Source.
	if (!valid || !(offset >= 0.0f))
		return;

	Unit u = *(Unit *) unit;
	if (sourceType == TYPE_STATIC)
	{
		if (u == UNIT_SAMPLES)
			alSourcef(source, AL_SAMPLE_OFFSET, offset);
		else
			alSourcef(source, AL_SEC_OFFSET, offset);
		return;
	}

	// A seek the decoder refuses (past the end, not a number) changes
	// nothing, as OpenAL leaves a static source where it was.
	float seconds = u == UNIT_SAMPLES ? offset / (float) decoder->getSampleRate() : offset;
	if (!decoder->seek(seconds))
		return;
	decodedAt = u == UNIT_SAMPLES ? (double) offset : (double) offset * decoder->getSampleRate();

	restartStreamAtomic();
}

float Source::tellAtomic(void *unit) const
{
	if (!valid)
		return 0.0f;

	Unit u = *(Unit *) unit;
	if (sourceType == TYPE_STATIC)
	{
		ALfloat offset = 0.0f;
		alGetSourcef(source, AL_SAMPLE_OFFSET, &offset);
		return u == UNIT_SAMPLES ? offset : offset / (float) sampleRate;
	}

	double samples = streamPlace();
	return u == UNIT_SAMPLES ? (float) samples : (float) (samples / sampleRate);
}

// A valid stream's place in the sound, in samples. OpenAL's offset counts
// from the first queued buffer: the place is in the buffer it falls in. With
// nothing queued the stream stands where its decoder does.
double Source::streamPlace() const
{
	ALfloat offset = 0.0f;
	alGetSourcef(source, AL_SAMPLE_OFFSET, &offset);
	double samples = decodedAt;
	double left = offset;
	for (unsigned int i = 0; i < segmentCount; i++)
	{
		const Segment &seg = segments[(segmentHead + i) % MAX_BUFFERS];
		samples = seg.start + std::min(left, seg.frames);
		if (left < seg.frames)
			break;
		left -= seg.frames;
	}
	return samples;
}

// Whether buffers queued after the one playing hold the sound again from its
// start, or the decoder already went back to it.
bool Source::queuedPastEnd() const
{
	double end = -1.0;
	for (unsigned int i = 0; i < segmentCount; i++)
	{
		const Segment &seg = segments[(segmentHead + i) % MAX_BUFFERS];
		if (end >= 0.0 && seg.start != end)
			return true;
		end = seg.start + seg.frames;
	}
	return end >= 0.0 && decodedAt != end;
}

double Source::getDurationAtomic(void *unit)
{
	Unit u = *(Unit *) unit;
	if (sourceType == TYPE_STREAM)
	{
		double seconds = decoder->getDuration();
		return u == UNIT_SECONDS ? seconds : seconds * decoder->getSampleRate();
	}

	int frames = staticBuffer->getSize() / channels / (bitDepth / 8);
	return u == UNIT_SAMPLES ? (double) frames : (double) frames / (double) sampleRate;
}

int Source::streamAtomic(ALuint buffer, sound::Decoder *d)
{
	// Held across the decode and the upload: the script may share the decoder.
	thread::Lock lock(d->getMutex());

	int decoded = std::max(0, d->decode());
	ALenum fmt = getFormat(d->getChannels(), d->getBitDepth());
	if (decoded > 0 && fmt != 0)
		alBufferData(buffer, fmt, d->getBuffer(), decoded, d->getSampleRate());
	else
		decoded = 0;

	// The caller queues what was decoded: its place goes at the queue's end.
	if (decoded > 0)
	{
		double frames = (double) (decoded / (d->getChannels() * (d->getBitDepth() / 8)));
		if (segmentCount < MAX_BUFFERS)
			segments[(segmentHead + segmentCount++) % MAX_BUFFERS] = {decodedAt, frames};
		decodedAt += frames;
	}

	if (d->isFinished() && looping)
	{
		d->rewind();
		decodedAt = 0.0;
	}

	return decoded;
}

ALenum Source::getFormat(int channels, int bitDepth)
{
	if (channels == 1 && bitDepth == 8)
		return AL_FORMAT_MONO8;
	if (channels == 1 && bitDepth == 16)
		return AL_FORMAT_MONO16;
	if (channels == 2 && bitDepth == 8)
		return AL_FORMAT_STEREO8;
	if (channels == 2 && bitDepth == 16)
		return AL_FORMAT_STEREO16;
	return 0;
}

} // openal
} // audio
} // dido
