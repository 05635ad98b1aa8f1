#pragma once

// dido.sound: decoders that turn sound files held in memory into PCM, and
// SoundData, decoded sound held whole.
// Back ends: lullaby (libmodplug, libvorbisfile, the platform's audio file
// service, and a RIFF WAVE reader of our own).
// Depends on: the filesystem module's FileData, the thread primitives.

#include "common/Module.h"
#include "Decoder.h"
#include "SoundData.h"

namespace dido
{
namespace filesystem
{
class FileData;
}

namespace sound
{

class Sound : public Module
{
public:
	virtual ~Sound() {}

	ModuleType getModuleType() const override { return MODULE_SOUND; }

	// A new decoder owned by the caller, or null when no decoder takes the
	// file's extension. Constructor failures are thrown.
	virtual Decoder *newDecoder(filesystem::FileData *data, int bufferSize) = 0;

	// New sound data owned by the caller; the decoder is drained from where it is.
	SoundData *newSoundData(Decoder *decoder);
	SoundData *newSoundData(int samples, int sampleRate, int bitDepth, int channels);

	// The module's one creation point: the first back end that starts.
	static Sound *create();
};

} // sound
} // dido
