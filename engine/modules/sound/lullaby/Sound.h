/*
 * Declares the lullaby back end of the sound module, which supplies newDecoder and the module's
 * name.
 */
#pragma once

#include "modules/sound/Sound.h"

namespace dido
{
namespace sound
{
namespace lullaby
{

class Sound : public sound::Sound
{
public:
	Sound();
	virtual ~Sound();

	const char *getName() const override;
	sound::Decoder *newDecoder(filesystem::FileData *data, int bufferSize) override;
};

} // lullaby
} // sound
} // dido
