#pragma once

#include "modules/audio/Audio.h"

namespace dido
{
namespace audio
{
namespace null
{

// No sound device: every call succeeds and nothing is heard.
class Audio : public audio::Audio
{
public:
	Audio();
	virtual ~Audio();

	const char *getName() const override;

	audio::Source *newSource(sound::Decoder *decoder) override;
	audio::Source *newSource(sound::SoundData *soundData) override;
	int getSourceCount() const override;
	int getMaxSources() const override;

	bool play(audio::Source *source) override;
	void stop(audio::Source *source) override;
	void stop() override;
	void pause(audio::Source *source) override;
	void pause() override;
	void resume(audio::Source *source) override;
	void resume() override;
	void pauseContext() override;
	void resumeContext() override;
	void rewind(audio::Source *source) override;
	void rewind() override;

	void setVolume(float volume) override;
	float getVolume() const override;
	void getPosition(float *v) const override;
	void setPosition(float *v) override;
	void getOrientation(float *v) const override;
	void setOrientation(float *v) override;
	void getVelocity(float *v) const override;
	void setVelocity(float *v) override;
	void setDopplerScale(float scale) override;
	float getDopplerScale() const override;

	void record() override;
	sound::SoundData *getRecordedData() override;
	sound::SoundData *stopRecording(bool returnData) override;
	bool canRecord() override;

	DistanceModel getDistanceModel() const override;
	void setDistanceModel(DistanceModel model) override;

private:
	float volume;
	DistanceModel distanceModel;
};

} // null
} // audio
} // dido
