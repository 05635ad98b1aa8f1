/*
 * Feeds a WAVE file already in memory to WaveReader and hands out its samples one buffer at a
 * time. The constructor wraps the Data bytes in a WaveFile and gives the reader four callbacks
 * that share its offset. decode, seek and rewind then move the reader's position and the eof flag,
 * so each of them holds the mutex.
 */
#include "WaveDecoder.h"
#include "common/Exception.h"

#include <cmath>
#include <cstring>

namespace dido
{
namespace sound
{
namespace lullaby
{

namespace
{

size_t readCallback(void *user, void *dst, size_t count)
{
	auto *file = (WaveDecoder::WaveFile *) user;
	// Cannot wrap below zero: this callback and seekCallback both keep offset at or below size.
	uint64_t left = file->size - file->offset;
	size_t n = count < left ? count : (size_t) left;
	memcpy(dst, file->data + file->offset, n);
	file->offset += n;
	return n;
}

bool seekCallback(void *user, uint64_t offset)
{
	auto *file = (WaveDecoder::WaveFile *) user;
	file->offset = offset < file->size ? offset : file->size;
	return true;
}

uint64_t tellCallback(void *user)
{
	return ((WaveDecoder::WaveFile *) user)->offset;
}

uint64_t sizeCallback(void *user)
{
	return ((WaveDecoder::WaveFile *) user)->size;
}

} // anonymous

WaveDecoder::WaveDecoder(Data *data, const std::string &extension, int bufferSize)
	: Decoder(data, extension, bufferSize)
	, info()
{
	dataFile.data = (const uint8_t *) data->getData();
	dataFile.size = data->getSize();
	dataFile.offset = 0;

	WaveReader::IO io = {&dataFile, readCallback, seekCallback, tellCallback, sizeCallback};
	handle.reset(new WaveReader(io));

	if (!handle->open())
		throw Exception("Could not open WAVE");

	// Copied once, so info keeps describing the file's own format even when the output is
	// converted.
	info = handle->getInfo();

	if (info.channels > 2)
		throw Exception("Multichannel audio not supported");

	if (info.format != WaveReader::FORMAT_PCM_U8 && info.format != WaveReader::FORMAT_PCM_S16)
	{
		if (!handle->setOutputFormat(WaveReader::FORMAT_PCM_S16))
			throw Exception("Could not set output format");
	}
}

WaveDecoder::~WaveDecoder()
{
}

bool WaveDecoder::accepts(const std::string &ext)
{
	return ext == "wav";
}

sound::Decoder *WaveDecoder::clone()
{
	return new WaveDecoder(data.get(), extension, bufferSize);
}

int WaveDecoder::decode()
{
	thread::Lock lock(mutex);

	// Whole frames only, as the other decoders give them: a stream hands each
	// buffer to OpenAL, which refuses a partial frame.
	size_t frame = (size_t) info.channels * (size_t) handle->getOutputBytesPerSample();
	// Rounds down to whole frames: 16383 bytes of 8-bit stereo, at 2 bytes a frame, give 16382.
	size_t room = (size_t) bufferSize / frame * frame;
	size_t size = 0;
	while (size < room)
	{
		size_t bytes = room - size;
		if (!handle->read(buffer + size, bytes))
			return 0;
		// The end shows only as an empty read, so data that exactly fills a buffer sets eof on the
		// following call.
		if (bytes == 0)
		{
			eof = true;
			break;
		}
		size += bytes;
	}

	// A buffer that holds no whole frame can never decode: report the end.
	if (room == 0)
		eof = true;
	return (int) size;
}

bool WaveDecoder::seek(float s)
{
	thread::Lock lock(mutex);

	double sample = (double) s * info.sampleRate;
	// The negated test also refuses NaN, and the upper bound keeps the cast to uint64_t defined.
	// 1.5 seconds at 44100 Hz gives sample 66150.
	if (!(sample >= 0.0) || sample >= 18446744073709551615.0)
		return false;
	if (handle->seek((uint64_t) sample))
	{
		eof = false;
		return true;
	}
	return false;
}

bool WaveDecoder::rewind()
{
	thread::Lock lock(mutex);

	if (handle->seek(0))
	{
		eof = false;
		return true;
	}
	return false;
}

bool WaveDecoder::isSeekable()
{
	return true;
}

int WaveDecoder::getChannels() const
{
	return info.channels;
}

int WaveDecoder::getBitDepth() const
{
	// Wider files are converted to 16 bits, so a 24-bit file reports 16.
	return info.bitsPerSample == 8 ? 8 : 16;
}

int WaveDecoder::getSampleRate() const
{
	return (int) info.sampleRate;
}

double WaveDecoder::getDuration()
{
	// In floating point: an integer division would give whole seconds.
	return (double) info.length / (double) info.sampleRate;
}

} // lullaby
} // sound
} // dido
