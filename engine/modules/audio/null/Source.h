#pragma once

#include "modules/audio/Source.h"

namespace dido
{
namespace audio
{
namespace null
{

// Always stopped and finished; stores what it is given and plays nothing.
class Source : public audio::Source
{
public:
	Source();
	virtual ~Source();

	#include "modules/audio/SourceOverrides.h"

private:
	float pitch;
	float volume;
	float coneInnerAngle;
	float coneOuterAngle;
	float coneOuterVolume;
	bool relative;
	bool looping;
	float minVolume;
	float maxVolume;
	float referenceDistance;
	float rolloffFactor;
	float maxDistance;
};

} // null
} // audio
} // dido
