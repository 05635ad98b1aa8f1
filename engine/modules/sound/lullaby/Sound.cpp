/*
 * Picks a decoder class by the file's lower-cased extension and returns the decoder with room for
 * at least one frame.
 */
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
	// tolower is undefined for negative values, which a plain char may hold.
	for (char &c : ext)
		c = (char) tolower((unsigned char) c);

	Decoder *decoder = nullptr;
	// The first match wins, so WaveDecoder gets only extensions that the platform's service
	// declines.
	if (ModPlugDecoder::accepts(ext))
		decoder = new ModPlugDecoder(data, ext, bufferSize);
	else if (VorbisDecoder::accepts(ext))
		decoder = new VorbisDecoder(data, ext, bufferSize);
	else if (CoreAudioDecoder::accepts(ext))
		decoder = new CoreAudioDecoder(data, ext, bufferSize);
	else if (WaveDecoder::accepts(ext))
		decoder = new WaveDecoder(data, ext, bufferSize);
	else
		return nullptr;

	try
	{
		decoder->fitFrame();
	}
	catch (...)
	{
		// The caller never receives this decoder, so it is let go before the exception travels on.
		decoder->release();
		throw;
	}
	return decoder;
}

} // lullaby
} // sound
} // dido
