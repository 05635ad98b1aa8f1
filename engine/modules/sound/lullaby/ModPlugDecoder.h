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

	#include "DecoderOverrides.h"

private:
	ModPlugFile *load();

	ModPlugFile *plug;
	ModPlug_Settings settings;
	double duration;
};

} // lullaby
} // sound
} // dido
