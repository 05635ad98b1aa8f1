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

	#include "modules/audio/AudioOverrides.h"

private:
	float volume;
	DistanceModel distanceModel;
};

} // null
} // audio
} // dido
