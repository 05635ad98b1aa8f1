/*
 * Answers the audio module's calls without any device: playback and recording calls do nothing,
 * and queries return fixed values. Only the volume and the distance model are kept and read back
 * as set; listener and Doppler settings are dropped. No Source is tracked, so the calls for all
 * Sources have none to visit.
 */
#include "Audio.h"
#include "Source.h"

namespace dido
{
namespace audio
{
namespace null
{

Audio::Audio()
	: volume(1.0f)
	, distanceModel(DISTANCE_NONE)
{
}

Audio::~Audio()
{
}

const char *Audio::getName() const
{
	return "dido.audio.null";
}

// The decoder is ignored, so the result reports TYPE_STATIC even though a stream was asked for.
audio::Source *Audio::newSource(sound::Decoder *)
{
	return new Source();
}

audio::Source *Audio::newSource(sound::SoundData *)
{
	return new Source();
}

int Audio::getSourceCount() const
{
	return 0;
}

int Audio::getMaxSources() const
{
	return 0;
}

bool Audio::play(audio::Source *)
{
	return false;
}

void Audio::stop(audio::Source *)
{
}

void Audio::stop()
{
}

void Audio::pause(audio::Source *)
{
}

void Audio::pause()
{
}

void Audio::resume(audio::Source *)
{
}

void Audio::resume()
{
}

void Audio::pauseContext()
{
}

void Audio::resumeContext()
{
}

void Audio::rewind(audio::Source *)
{
}

void Audio::rewind()
{
}

void Audio::setVolume(float v)
{
	volume = v;
}

float Audio::getVolume() const
{
	return volume;
}

// The listener stays at the origin, facing forward, still.
void Audio::getPosition(float *v) const
{
	v[0] = v[1] = v[2] = 0.0f;
}

void Audio::setPosition(float *)
{
}

void Audio::getOrientation(float *v) const
{
	// Forward vector first (down negative z), then up (positive y): v must have room for six
	// floats.
	const float defaults[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
	for (int i = 0; i < 6; i++)
		v[i] = defaults[i];
}

void Audio::setOrientation(float *)
{
}

void Audio::getVelocity(float *v) const
{
	v[0] = v[1] = v[2] = 0.0f;
}

void Audio::setVelocity(float *)
{
}

void Audio::setDopplerScale(float)
{
}

float Audio::getDopplerScale() const
{
	return 1.0f;
}

void Audio::record()
{
}

sound::SoundData *Audio::getRecordedData()
{
	return nullptr;
}

// Callers must expect null here, as from getRecordedData.
sound::SoundData *Audio::stopRecording(bool)
{
	return nullptr;
}

bool Audio::canRecord()
{
	return false;
}

Audio::DistanceModel Audio::getDistanceModel() const
{
	return distanceModel;
}

void Audio::setDistanceModel(DistanceModel model)
{
	distanceModel = model;
}

} // null
} // audio
} // dido
