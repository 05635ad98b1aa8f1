#pragma once

#include "Decoder.h"

#include <libmodplug/modplug.h>

namespace dido
{
namespace sound
{
namespace lullaby
{

// Tracker modules through libmodplug, always 16-bit stereo at 44100 Hz.
class ModPlugDecoder : public Decoder
{
public:
	ModPlugDecoder(Data *data, const std::string &extension, int bufferSize);
	virtual ~ModPlugDecoder();

	static bool accepts(const std::string &ext);

	sound::Decoder *clone() override;
	int decode() override;
	bool seek(float s) override;
	bool rewind() override;
	bool isSeekable() override;
	int getChannels() const override;
	int getBitDepth() const override;
	double getDuration() override;

private:
	ModPlugFile *load();

	ModPlugFile *plug;
	ModPlug_Settings settings;
	double duration;
};

} // lullaby
} // sound
} // dido
