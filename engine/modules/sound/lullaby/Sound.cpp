#include "Sound.h"
#include "ModPlugDecoder.h"
#include "VorbisDecoder.h"
#include "CoreAudioDecoder.h"
#include "WaveDecoder.h"
#include "modules/filesystem/FileData.h"

#include <cctype>

namespace dido
{
namespace sound
{
namespace lullaby
{

Sound::Sound()
{
}

Sound::~Sound()
{
}

const char *Sound::getName() const
{
	return "dido.sound.lullaby";
}

sound::Decoder *Sound::newDecoder(filesystem::FileData *data, int bufferSize)
{
	// Chosen by the extension alone; the content is never examined.
	std::string ext = data->getExtension();
	for (char &c : ext)
		c = (char) tolower((unsigned char) c);

	if (ModPlugDecoder::accepts(ext))
		return new ModPlugDecoder(data, ext, bufferSize);
	if (VorbisDecoder::accepts(ext))
		return new VorbisDecoder(data, ext, bufferSize);
	if (CoreAudioDecoder::accepts(ext))
		return new CoreAudioDecoder(data, ext, bufferSize);
	if (WaveDecoder::accepts(ext))
		return new WaveDecoder(data, ext, bufferSize);
	return nullptr;
}

} // lullaby
} // sound
} // dido
