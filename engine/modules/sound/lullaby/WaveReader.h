#pragma once

#include <cstddef>
#include <cstdint>

namespace dido
{
namespace sound
{
namespace lullaby
{

// A reader of RIFF WAVE files: integer PCM of 8, 16, 24 and 32 bits and IEEE
// float of 32 and 64 bits, in plain or extensible headers, read as 8-bit
// unsigned or 16-bit signed samples. The file is outside input: every chunk
// size and offset is checked against the bytes there are.
class WaveReader
{
public:
	struct IO
	{
		void *user;
		// Up to count bytes at the position, which advances; the bytes read.
		size_t (*read)(void *user, void *dst, size_t count);
		// Moves to an offset from the start (at most the size); false on failure.
		bool (*seek)(void *user, uint64_t offset);
		uint64_t (*tell)(void *user);
		uint64_t (*size)(void *user);
	};

	// Sample formats, of the file and of the output.
	enum Format
	{
		FORMAT_PCM_U8,
		FORMAT_PCM_S16,
		FORMAT_PCM_S24,
		FORMAT_PCM_S32,
		FORMAT_FLOAT32,
		FORMAT_FLOAT64
	};

	struct Info
	{
		Format format;
		int channels;
		uint32_t sampleRate;
		int bitsPerSample;
		int blockSize;
		// Samples per channel.
		uint64_t length;
	};

	WaveReader(const IO &io);

	// Parses the header chunks; false when the bytes are no WAVE file this reads.
	bool open();
	const Info &getInfo() const { return info; }

	// Only 8-bit unsigned (from 8-bit files) and 16-bit signed are offered.
	bool setOutputFormat(Format format);
	int getOutputBytesPerSample() const { return outBytes; }

	// Up to count output bytes into dst; count becomes the number written
	// (0 at the end). False on a read error.
	bool read(void *dst, size_t &count);
	// To a sample (per channel) from the start; false past the end.
	bool seek(uint64_t sample);

private:
	bool parseFormat(uint64_t offset, uint32_t size);
	bool convert(uint64_t sample, size_t count, uint8_t *out);

	IO io;
	Info info;
	bool formatFound;
	uint64_t dataOffset;
	uint64_t dataSize;
	int inBytes;
	int outBytes;
	Format outFormat;
	uint64_t outPosition;
	uint64_t outSize;
};

} // lullaby
} // sound
} // dido
