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

	#include "DecoderOverrides.h"
	int getSampleRate() const override;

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
