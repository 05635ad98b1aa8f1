#include "Source.h"

namespace dido
{
namespace audio
{
namespace null
{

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

void Source::setPitch(float p)
{
	pitch = p;
}

float Source::getPitch() const
{
	return pitch;
}

void Source::setVolume(float v)
{
	volume = v;
}

float Source::getVolume() const
{
	return volume;
}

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
void Source::setPosition(float *)
{
}

void Source::getPosition(float *v) const
{
	v[0] = v[1] = v[2] = 0.0f;
}

void Source::setVelocity(float *)
{
}

void Source::getVelocity(float *v) const
{
	v[0] = v[1] = v[2] = 0.0f;
}

void Source::setDirection(float *)
{
}

void Source::getDirection(float *v) const
{
	v[0] = v[1] = v[2] = 0.0f;
}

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

void Source::setRelative(bool enable)
{
	relative = enable;
}

bool Source::isRelative() const
{
	return relative;
}

void Source::setLooping(bool enable)
{
	looping = enable;
}

bool Source::isLooping() const
{
	return looping;
}

void Source::setMinVolume(float v)
{
	minVolume = v;
}

float Source::getMinVolume() const
{
	return minVolume;
}

void Source::setMaxVolume(float v)
{
	maxVolume = v;
}

float Source::getMaxVolume() const
{
	return maxVolume;
}

void Source::setReferenceDistance(float distance)
{
	referenceDistance = distance;
}

float Source::getReferenceDistance() const
{
	return referenceDistance;
}

void Source::setRolloffFactor(float factor)
{
	rolloffFactor = factor;
}

float Source::getRolloffFactor() const
{
	return rolloffFactor;
}

void Source::setMaxDistance(float distance)
{
	maxDistance = distance;
}

float Source::getMaxDistance() const
{
	return maxDistance;
}

int Source::getChannels() const
{
	return 2;
}

} // null
} // audio
} // dido
