#pragma once

// dido.audio: playback of static and streaming Sources, the listener and the
// distance model.
// Back ends: openal (OpenAL Soft: a device, a context, a pool of OpenAL
// sources and the "AudioPool" thread that feeds streams), null (silent, for
// when no device opens).
// Depends on: the sound module's Decoder and SoundData, the thread primitives,
// the timer's sleep, and the platform's audio session.

#include "common/Module.h"
#include "common/StringMap.h"
#include "Source.h"

namespace dido
{
namespace sound
{
class Decoder;
class SoundData;
}

namespace audio
{

class Audio : public Module
{
public:
	enum DistanceModel
	{
		DISTANCE_NONE,
		DISTANCE_INVERSE,
		DISTANCE_INVERSE_CLAMPED,
		DISTANCE_LINEAR,
		DISTANCE_LINEAR_CLAMPED,
		DISTANCE_EXPONENT,
		DISTANCE_EXPONENT_CLAMPED,
		DISTANCE_MAX_ENUM
	};

	virtual ~Audio() {}

	ModuleType getModuleType() const override { return MODULE_AUDIO; }

	// New Sources owned by the caller.
	virtual Source *newSource(sound::Decoder *decoder) = 0;
	virtual Source *newSource(sound::SoundData *soundData) = 0;
	virtual int getSourceCount() const = 0;
	virtual int getMaxSources() const = 0;

	virtual bool play(Source *source) = 0;
	virtual void stop(Source *source) = 0;
	virtual void stop() = 0;
	virtual void pause(Source *source) = 0;
	virtual void pause() = 0;
	virtual void resume(Source *source) = 0;
	virtual void resume() = 0;
	// Around audio-session interruptions: no context is current meanwhile.
	virtual void pauseContext() = 0;
	virtual void resumeContext() = 0;
	virtual void rewind(Source *source) = 0;
	virtual void rewind() = 0;

	virtual void setVolume(float volume) = 0;
	virtual float getVolume() const = 0;
	virtual void getPosition(float *v) const = 0;
	virtual void setPosition(float *v) = 0;
	// Forward x, y, z, then up x, y, z.
	virtual void getOrientation(float *v) const = 0;
	virtual void setOrientation(float *v) = 0;
	virtual void getVelocity(float *v) const = 0;
	virtual void setVelocity(float *v) = 0;
	virtual void setDopplerScale(float scale) = 0;
	virtual float getDopplerScale() const = 0;

	// No capture device is ever opened: recording is inert.
	virtual void record() = 0;
	virtual sound::SoundData *getRecordedData() = 0;
	virtual sound::SoundData *stopRecording(bool returnData) = 0;
	virtual bool canRecord() = 0;

	virtual DistanceModel getDistanceModel() const = 0;
	virtual void setDistanceModel(DistanceModel model) = 0;

	static bool getConstant(const char *in, DistanceModel &out);
	static bool getConstant(DistanceModel in, const char *&out);

	// The module's one creation point: the first back end that starts. Each
	// back end that fails has its reason written to standard output.
	static Audio *create();

private:
	static StringMap<DistanceModel, DISTANCE_MAX_ENUM>::Entry distanceModelEntries[];
	static StringMap<DistanceModel, DISTANCE_MAX_ENUM> distanceModels;
};

} // audio
} // dido
