#pragma once

#include "Decoder.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <vector>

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

	// The bytes vorbisfile reads, and the read position the callbacks move.
	// For a file that multiplexes other streams beside its Vorbis stream (a
	// video's picture), vorbisfile is shown only the Vorbis pages: spans of
	// the file laid end to end, dataSize and dataRead counting in that view.
	struct SOggFile
	{
		struct Span
		{
			int64_t at;     // where it starts in the view
			int64_t offset; // where it starts in the file
			int64_t size;
		};

		const char *dataPtr;
		int64_t dataSize;
		int64_t dataRead;
		// Empty when vorbisfile reads the file as it stands.
		std::vector<Span> spans;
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
