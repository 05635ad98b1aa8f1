#pragma once

#include "common/Object.h"
#include "common/StringMap.h"

namespace dido
{
namespace audio
{

// One playable sound with its own playback state and 3-D properties: static
// (a whole sound in memory) or streaming (fed from a decoder).
class Source : public Object
{
public:
	enum Type
	{
		TYPE_STATIC,
		TYPE_STREAM,
		TYPE_MAX_ENUM
	};

	enum Unit
	{
		UNIT_SECONDS,
		UNIT_SAMPLES,
		UNIT_MAX_ENUM
	};

	Source(Type type) : sourceType(type) {}
	virtual ~Source() {}

	virtual Source *clone() = 0;

	virtual bool play() = 0;
	virtual void stop() = 0;
	virtual void pause() = 0;
	virtual void resume() = 0;
	virtual void rewind() = 0;
	virtual bool isStopped() const = 0;
	virtual bool isPaused() const = 0;
	virtual bool isFinished() const = 0;
	// Called by the pool on each pass: whether the Source stays in it.
	virtual bool update() = 0;

	virtual void setPitch(float pitch) = 0;
	virtual float getPitch() const = 0;
	virtual void setVolume(float volume) = 0;
	virtual float getVolume() const = 0;

	virtual void seek(float offset, Unit unit) = 0;
	virtual float tell(Unit unit) = 0;
	virtual double getDuration(Unit unit) = 0;

	// Three floats each; the mono-only ones throw for multi-channel Sources.
	virtual void setPosition(float *v) = 0;
	virtual void getPosition(float *v) const = 0;
	virtual void setVelocity(float *v) = 0;
	virtual void getVelocity(float *v) const = 0;
	virtual void setDirection(float *v) = 0;
	virtual void getDirection(float *v) const = 0;
	// Angles in radians.
	virtual void setCone(float innerAngle, float outerAngle, float outerVolume) = 0;
	virtual void getCone(float &innerAngle, float &outerAngle, float &outerVolume) const = 0;
	virtual void setRelative(bool enable) = 0;
	virtual bool isRelative() const = 0;
	virtual void setLooping(bool looping) = 0;
	virtual bool isLooping() const = 0;
	virtual void setMinVolume(float volume) = 0;
	virtual float getMinVolume() const = 0;
	virtual void setMaxVolume(float volume) = 0;
	virtual float getMaxVolume() const = 0;
	virtual void setReferenceDistance(float distance) = 0;
	virtual float getReferenceDistance() const = 0;
	virtual void setRolloffFactor(float factor) = 0;
	virtual float getRolloffFactor() const = 0;
	virtual void setMaxDistance(float distance) = 0;
	virtual float getMaxDistance() const = 0;
	virtual int getChannels() const = 0;

	virtual Type getType() const { return sourceType; }

	static bool getConstant(const char *in, Type &out);
	static bool getConstant(Type in, const char *&out);
	static bool getConstant(const char *in, Unit &out);
	static bool getConstant(Unit in, const char *&out);

protected:
	Type sourceType;

private:
	static StringMap<Type, TYPE_MAX_ENUM>::Entry typeEntries[];
	static StringMap<Type, TYPE_MAX_ENUM> types;
	static StringMap<Unit, UNIT_MAX_ENUM>::Entry unitEntries[];
	static StringMap<Unit, UNIT_MAX_ENUM> units;
};

} // audio
} // dido
