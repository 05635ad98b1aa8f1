#pragma once

#include "common/Data.h"

#include <cstddef>
#include <cstdint>

namespace dido
{
namespace sound
{

class Decoder;

// Decoded sound held whole: interleaved samples, 8-bit unsigned or 16-bit
// signed. Sample positions count interleaved values, not frames.
class SoundData : public Data
{
public:
	// Drains the decoder from its current position; the decoder is only borrowed.
	SoundData(Decoder *decoder);
	// Silence.
	SoundData(int samples, int sampleRate, int bitDepth, int channels);
	// A copy of samples x channels x bitDepth/8 bytes.
	SoundData(void *data, int samples, int sampleRate, int bitDepth, int channels);
	virtual ~SoundData();

	void *getData() const override;
	size_t getSize() const override;
	virtual int getChannels() const;
	virtual int getBitDepth() const;
	virtual int getSampleRate() const;
	virtual int getSampleCount() const;
	virtual float getDuration() const;

	// Values outside -1 to 1 are clamped; NaN stores silence.
	void setSample(int i, float sample);
	float getSample(int i) const;

private:
	void load(int samples, int sampleRate, int bitDepth, int channels, void *newData = nullptr);
	bool inRange(int i) const;

	uint8_t *data;
	uint64_t size;
	int sampleRate;
	int bitDepth;
	int channels;
};

} // sound
} // dido
