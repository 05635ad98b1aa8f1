/*
 * Makes SoundData objects for the caller and creates the module by starting a back end from a
 * table, in which lullaby is the one entry.
 */
#include "Sound.h"
#include "lullaby/Sound.h"
#include "common/backends.h"

namespace dido
{
namespace sound
{

SoundData *Sound::newSoundData(Decoder *decoder)
{
	return new SoundData(decoder);
}

SoundData *Sound::newSoundData(int samples, int sampleRate, int bitDepth, int channels)
{
	return new SoundData(samples, sampleRate, bitDepth, channels);
}

namespace
{

const Backend<Sound> backends[] = {
	{"lullaby", newInstance<lullaby::Sound, Sound>},
};

} // anonymous

Sound *Sound::create()
{
	return startFirstBackend("sound", backends);
}

} // sound
} // dido
