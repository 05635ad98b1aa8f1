#include "Source.h"

namespace dido
{
namespace audio
{
namespace null
{

// Properties are only kept, so scripts read back what they set.
#define PROPERTY(T, set, get, field) \
	void Source::set(T value) { field = value; } \
	T Source::get() const { return field; }

// The same start values as a playing back end's Sources, cone angles in
// radians (a full circle): nothing reads as an unset value.
Source::Source()
	: audio::Source(TYPE_STATIC)
	, pitch(1.0f)
	, volume(1.0f)
	, coneInnerAngle(6.2831853f)
	, coneOuterAngle(6.2831853f)
	, coneOuterVolume(0.0f)
	, relative(false)
	, looping(false)
	, minVolume(0.0f)
	, maxVolume(1.0f)
	, referenceDistance(1.0f)
	, rolloffFactor(1.0f)
	, maxDistance(1000000.0f)
{
}

Source::~Source()
{
}

audio::Source *Source::clone()
{
	retain();
	return this;
}

bool Source::play()
{
	return false;
}

void Source::stop()
{
}

void Source::pause()
{
}

void Source::resume()
{
}

void Source::rewind()
{
}

bool Source::isStopped() const
{
	return true;
}

bool Source::isPaused() const
{
	return false;
}

bool Source::isFinished() const
{
	return true;
}

bool Source::update()
{
	return false;
}

PROPERTY(float, setPitch, getPitch, pitch)
PROPERTY(float, setVolume, getVolume, volume)

void Source::seek(float, Unit)
{
}

float Source::tell(Unit)
{
	return 0.0f;
}

double Source::getDuration(Unit)
{
	return -1.0;
}

// Vectors are not kept: the getters report the origin (and no motion).
#define UNKEPT_VECTOR(set, get) \
	void Source::set(float *) {} \
	void Source::get(float *v) const { v[0] = v[1] = v[2] = 0.0f; }

UNKEPT_VECTOR(setPosition, getPosition)
UNKEPT_VECTOR(setVelocity, getVelocity)
UNKEPT_VECTOR(setDirection, getDirection)

#undef UNKEPT_VECTOR

void Source::setCone(float innerAngle, float outerAngle, float outerVolume)
{
	coneInnerAngle = innerAngle;
	coneOuterAngle = outerAngle;
	coneOuterVolume = outerVolume;
}

void Source::getCone(float &innerAngle, float &outerAngle, float &outerVolume) const
{
	innerAngle = coneInnerAngle;
	outerAngle = coneOuterAngle;
	outerVolume = coneOuterVolume;
}

PROPERTY(bool, setRelative, isRelative, relative)
PROPERTY(bool, setLooping, isLooping, looping)
PROPERTY(float, setMinVolume, getMinVolume, minVolume)
PROPERTY(float, setMaxVolume, getMaxVolume, maxVolume)
PROPERTY(float, setReferenceDistance, getReferenceDistance, referenceDistance)
PROPERTY(float, setRolloffFactor, getRolloffFactor, rolloffFactor)
PROPERTY(float, setMaxDistance, getMaxDistance, maxDistance)

#undef PROPERTY

int Source::getChannels() const
{
	return 2;
}

} // null
} // audio
} // dido
