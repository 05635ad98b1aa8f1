#pragma once

#include "Decoder.h"
#include "WaveReader.h"

#include <memory>

namespace dido
{
namespace sound
{
namespace lullaby
{

// RIFF WAVE, mono or stereo, as 8-bit unsigned or 16-bit signed samples.
class WaveDecoder : public Decoder
{
public:
	WaveDecoder(Data *data, const std::string &extension, int bufferSize);
	virtual ~WaveDecoder();

	static bool accepts(const std::string &ext);

	sound::Decoder *clone() override;
	int decode() override;
	bool seek(float s) override;
	bool rewind() override;
	bool isSeekable() override;
	int getChannels() const override;
	int getBitDepth() const override;
	int getSampleRate() const override;
	double getDuration() override;

	struct WaveFile
	{
		const uint8_t *data;
		uint64_t size;
		uint64_t offset;
	};

private:
	WaveFile dataFile;
	std::unique_ptr<WaveReader> handle;
	WaveReader::Info info;
};

} // lullaby
} // sound
} // dido
