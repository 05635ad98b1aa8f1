// The whole audio::Source interface, declared inside each back end's Source
// class body so the back ends stay in step with it and with each other.
// No include guard: it is meant to be included once per class.

	audio::Source *clone() override;
	bool play() override;
	void stop() override;
	void pause() override;
	void resume() override;
	void rewind() override;
	bool isStopped() const override;
	bool isPaused() const override;
	bool isFinished() const override;
	bool update() override;

	void setPitch(float pitch) override;
	float getPitch() const override;
	void setVolume(float volume) override;
	float getVolume() const override;
	void seek(float offset, Unit unit) override;
	float tell(Unit unit) override;
	double getDuration(Unit unit) override;
	void setPosition(float *v) override;
	void getPosition(float *v) const override;
	void setVelocity(float *v) override;
	void getVelocity(float *v) const override;
	void setDirection(float *v) override;
	void getDirection(float *v) const override;
	void setCone(float innerAngle, float outerAngle, float outerVolume) override;
	void getCone(float &innerAngle, float &outerAngle, float &outerVolume) const override;
	void setRelative(bool enable) override;
	bool isRelative() const override;
	void setLooping(bool looping) override;
	bool isLooping() const override;
	void setMinVolume(float volume) override;
	float getMinVolume() const override;
	void setMaxVolume(float volume) override;
	float getMaxVolume() const override;
	void setReferenceDistance(float distance) override;
	float getReferenceDistance() const override;
	void setRolloffFactor(float factor) override;
	float getRolloffFactor() const override;
	void setMaxDistance(float distance) override;
	float getMaxDistance() const override;
	int getChannels() const override;
