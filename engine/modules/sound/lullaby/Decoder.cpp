/*
 * Owns the output buffer and the state that the concrete decoders share: they fill buffer and set
 * eof, and the getters here report them.
 */
#include "Decoder.h"
#include "common/Exception.h"

#include <new>

namespace dido
{
namespace sound
{
namespace lullaby
{

Decoder::Decoder(Data *data, const std::string &extension, int bufferSize)
	: data(data)
	, extension(extension)
	, bufferSize(bufferSize)
	, sampleRate(44100)
	, buffer(nullptr)
	, eof(false)
{
	if (bufferSize <= 0)
		throw Exception("Invalid decoder buffer size: %d (must be at least 1 byte).", bufferSize);
	buffer = new (std::nothrow) char[bufferSize];
	if (buffer == nullptr)
		throw Exception("Not enough memory.");
}

Decoder::~Decoder()
{
	delete[] buffer;
}

// Runs after construction because getChannels and getBitDepth are still pure virtual in the base
// constructor. For 16-bit stereo a 1-byte buffer grows to 4; a pointer from an earlier getBuffer
// is then invalid.
void Decoder::fitFrame()
{
	int frame = getChannels() * (getBitDepth() / 8);
	if (frame <= bufferSize)
		return;
	char *larger = new (std::nothrow) char[frame];
	if (larger == nullptr)
		throw Exception("Not enough memory.");
	delete[] buffer;
	buffer = larger;
	bufferSize = frame;
}

int Decoder::getSize() const
{
	return bufferSize;
}

void *Decoder::getBuffer() const
{
	return buffer;
}

int Decoder::getSampleRate() const
{
	return sampleRate;
}

bool Decoder::isFinished()
{
	return eof;
}

} // lullaby
} // sound
} // dido
