#pragma once

#include "Decoder.h"
#include "audiotoolbox/audiofile.h"

namespace dido
{
namespace sound
{
namespace lullaby
{

// Every type the platform's audio file service reads, as linear PCM.
class CoreAudioDecoder : public Decoder
{
public:
	CoreAudioDecoder(Data *data, const std::string &extension, int bufferSize);
	virtual ~CoreAudioDecoder();

	static bool accepts(const std::string &ext);

	#include "DecoderOverrides.h"

private:
	void closeAudioFile();

	AudioFileID audioFile;
	ExtAudioFileRef extAudioFile;
	AudioStreamBasicDescription inputInfo;
	AudioStreamBasicDescription outputInfo;
	double duration;
};

} // lullaby
} // sound
} // dido
