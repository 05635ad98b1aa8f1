#pragma once

#include "Decoder.h"

#include <vorbis/vorbisfile.h>

namespace dido
{
namespace sound
{
namespace lullaby
{

// Ogg Vorbis through libvorbisfile, read from memory.
class VorbisDecoder : public Decoder
{
public:
	VorbisDecoder(Data *data, const std::string &extension, int bufferSize);
	virtual ~VorbisDecoder();

	static bool accepts(const std::string &ext);

	#include "DecoderOverrides.h"
	int getSampleRate() const override;

	// The encoded bytes and the read position the callbacks move.
	struct SOggFile
	{
		const char *dataPtr;
		int64_t dataSize;
		int64_t dataRead;
	};

private:
	SOggFile dataFile;
	ov_callbacks callbacks;
	OggVorbis_File handle;
	vorbis_info *info;
	vorbis_comment *comment;
	int endian;
	double duration;
};

} // lullaby
} // sound
} // dido
