/*
 * Holds decoded PCM in one malloc block and reads or writes single samples in it as floats. The
 * decoder constructor drains a Decoder under its mutex into a growing buffer; the other two go
 * through load, which checks the format, then copies the given bytes or fills with silence. Either
 * way data, size and the format fields end up describing the same block. The getters and sample
 * methods take no lock, so threads that share one object must order their own access.
 */
#include "SoundData.h"
#include "Decoder.h"
#include "common/Exception.h"
#include "common/memory.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace dido
{
namespace sound
{

namespace
{

// The block comes from realloc, so it has to go back through free, not delete.
struct FreeDeleter
{
	void operator()(uint8_t *p) const { free(p); }
};

} // anonymous

SoundData::SoundData(Decoder *decoder)
	: data(nullptr)
	, size(0)
	, sampleRate(44100)
	, bitDepth(0)
	, channels(0)
{
	int depth = decoder->getBitDepth();
	if (depth != 8 && depth != 16)
		throw Exception("Invalid bit depth: %d", depth);

	// Whoever else holds the decoder waits until it is drained.
	thread::Lock lock(decoder->getMutex());

	// Grown geometrically and trimmed once: a long sound costs few reallocations.
	size_t capacity = 524288;
	// Owns the block until the end of the constructor: if something throws, ~SoundData does not
	// run and could not free it.
	std::unique_ptr<uint8_t, FreeDeleter> buffer;
	uint64_t filled = 0;

	// A negative result ends the loop just as 0 does, keeping what was decoded before it. With no
	// bytes at all, data stays null and size 0.
	int n = decoder->decode();
	while (n > 0)
	{
		if (filled > SIZE_MAX - (size_t) n)
			throw Exception("Not enough memory.");

		if (!buffer || filled + n > capacity)
		{
			// With 524288 bytes filled and 4096 more to come, capacity doubles once to 1048576.
			while (capacity < filled + n)
			{
				if (capacity > SIZE_MAX / 2)
					throw Exception("Not enough memory.");
				capacity *= 2;
			}
			uint8_t *grown = (uint8_t *) realloc(buffer.get(), capacity);
			if (grown == nullptr)
				throw Exception("Not enough memory.");
			// realloc has already disposed of the old block, so the pointer is forgotten here;
			// reset alone would free it a second time.
			buffer.release();
			buffer.reset(grown);
		}

		memcpy(buffer.get() + filled, decoder->getBuffer(), (size_t) n);
		filled += n;

		n = decoder->decode();
	}

	if (buffer && capacity > filled)
	{
		// A failed trim keeps the larger block, which is still valid.
		uint8_t *trimmed = (uint8_t *) realloc(buffer.get(), (size_t) filled);
		if (trimmed != nullptr)
		{
			buffer.release();
			buffer.reset(trimmed);
		}
	}

	data = buffer.release();
	size = filled;
	channels = decoder->getChannels();
	bitDepth = depth;
	sampleRate = decoder->getSampleRate();
}

SoundData::SoundData(int samples, int sampleRate, int bitDepth, int channels)
	: data(nullptr)
	, size(0)
	, sampleRate(0)
	, bitDepth(0)
	, channels(0)
{
	load(samples, sampleRate, bitDepth, channels);
}

SoundData::SoundData(void *d, int samples, int sampleRate, int bitDepth, int channels)
	: data(nullptr)
	, size(0)
	, sampleRate(0)
	, bitDepth(0)
	, channels(0)
{
	load(samples, sampleRate, bitDepth, channels, d);
}

SoundData::~SoundData()
{
	free(data);
}

void SoundData::load(int samples, int rate, int depth, int chans, void *newData)
{
	if (samples <= 0)
		throw Exception("Invalid sample count: %d", samples);
	if (rate <= 0)
		throw Exception("Invalid sample rate: %d", rate);
	if (depth != 8 && depth != 16)
		throw Exception("Invalid bit depth: %d", depth);
	if (chans <= 0)
		throw Exception("Invalid channel count: %d", chans);
	// Samples are read and written by an int index across all channels.
	if ((int64_t) samples * chans > INT_MAX)
		throw Exception("Invalid sample count: %d for %d channels", samples, chans);

	// The arguments are checked before this point, so a rejected format leaves the old block
	// alone.
	free(data);
	data = nullptr;

	uint64_t bytes = (uint64_t) samples * (uint64_t) chans * (uint64_t) (depth / 8);
	size = 0;
	sampleRate = rate;
	bitDepth = depth;
	channels = chans;

	// Refused before the silence fill touches every page of it.
	if (bytes > SIZE_MAX || !fitsInMemory(1, (size_t) bytes))
		throw Exception("Not enough memory.");
	data = (uint8_t *) malloc((size_t) bytes);
	if (data == nullptr)
		throw Exception("Not enough memory.");
	size = bytes;

	if (newData != nullptr)
		memcpy(data, newData, (size_t) size);
	else
		memset(data, depth == 8 ? 128 : 0, (size_t) size);
}

void *SoundData::getData() const
{
	return data;
}

size_t SoundData::getSize() const
{
	return (size_t) size;
}

int SoundData::getChannels() const
{
	return channels;
}

int SoundData::getBitDepth() const
{
	return bitDepth;
}

int SoundData::getSampleRate() const
{
	return sampleRate;
}

// Counts frames, not interleaved values: 176400 bytes of 16-bit stereo give 176400 / 2 / 2 =
// 44100.
int SoundData::getSampleCount() const
{
	if (channels <= 0 || bitDepth < 8)
		return 0;
	uint64_t count = size / (uint64_t) channels / (uint64_t) (bitDepth / 8);
	return count > INT_MAX ? INT_MAX : (int) count;
}

float SoundData::getDuration() const
{
	// The divisor in 64 bits: a high rate times many channels overflows an int.
	uint64_t bytesPerSecond = (uint64_t) sampleRate * (uint64_t) channels * (uint64_t) bitDepth / 8;
	if (bytesPerSecond == 0)
		return 0.0f;
	return (float) size / (float) bytesPerSecond;
}

// Here i counts interleaved values, so the same 176400 bytes of 16-bit stereo allow 0 to 88199.
// Empty data allows none.
bool SoundData::inRange(int i) const
{
	return i >= 0 && bitDepth >= 8 && (uint64_t) i < size / (uint64_t) (bitDepth / 8);
}

void SoundData::setSample(int i, float sample)
{
	if (!inRange(i))
		throw Exception("Attempt to set out-of-range sample!");

	// Clamped: the conversion of a value past the sample's range is undefined
	// and would wrap to a plainly wrong sample.
	if (sample != sample)
		sample = 0.0f;
	sample = std::fmax(-1.0f, std::fmin(1.0f, sample));

	// Full scale is symmetric: -1 and 1 become -32767 and 32767, or 1 and 255 in 8 bits, where 0
	// becomes 128.
	if (bitDepth == 16)
	{
		int16_t s = (int16_t) (sample * 32767.0f);
		memcpy(data + (size_t) i * 2, &s, sizeof(s));
	}
	else
		data[i] = (uint8_t) (sample * 127.0f + 128.0f);
}

// Undoes setSample's scaling. The lowest stored values, which setSample does not produce, come out
// slightly below -1: an 8-bit 0 gives -128 / 127, about -1.008.
float SoundData::getSample(int i) const
{
	if (!inRange(i))
		throw Exception("Attempt to get out-of-range sample!");

	if (bitDepth == 16)
	{
		int16_t s;
		memcpy(&s, data + (size_t) i * 2, sizeof(s));
		return (float) s / 32767.0f;
	}
	return ((float) data[i] - 128.0f) / 127.0f;
}

} // sound
} // dido
