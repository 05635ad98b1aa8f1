// The whole audio::Audio interface, declared inside each back end's Audio
// class body so the back ends stay in step with it and with each other.
// No include guard: it is meant to be included once per class.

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
