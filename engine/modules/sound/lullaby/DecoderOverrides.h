// What each decoder implements of sound::Decoder, declared inside its class
// body so the four stay in step. No include guard: it is meant to be included
// once per class.

	sound::Decoder *clone() override;
	int decode() override;
	bool seek(float s) override;
	bool rewind() override;
	bool isSeekable() override;
	int getChannels() const override;
	int getBitDepth() const override;
	double getDuration() override;
