#include "VorbisDecoder.h"
#include "common/Exception.h"

#include <cstring>

namespace dido
{
namespace sound
{
namespace lullaby
{

namespace
{

size_t vorbisRead(void *ptr, size_t byteSize, size_t sizeToRead, void *source)
{
	auto *file = (VorbisDecoder::SOggFile *) source;
	int64_t left = file->dataSize - file->dataRead;
	if (byteSize == 0 || left <= 0)
		return 0;
	// Whole elements only, as fread would.
	uint64_t want = (uint64_t) sizeToRead;
	uint64_t fit = (uint64_t) left / byteSize;
	size_t count = (size_t) (want < fit ? want : fit);
	size_t bytes = count * byteSize;
	memcpy(ptr, file->dataPtr + file->dataRead, bytes);
	file->dataRead += (int64_t) bytes;
	return count;
}

int vorbisSeek(void *source, ogg_int64_t offset, int whence)
{
	auto *file = (VorbisDecoder::SOggFile *) source;
	int64_t size = file->dataSize;
	int64_t pos = file->dataRead;

	// The position never leaves the bytes.
	switch (whence)
	{
	case SEEK_SET:
		pos = offset < 0 ? 0 : (offset > size ? size : offset);
		break;
	case SEEK_CUR:
		if (offset > size - pos)
			pos = size;
		else if (offset < -pos)
			pos = 0;
		else
			pos += offset;
		break;
	case SEEK_END:
		if (offset >= 0)
			pos = size;
		else if (offset < -size)
			pos = 0;
		else
			pos = size + offset;
		break;
	default:
		return -1;
	}

	file->dataRead = pos;
	return 0;
}

int vorbisClose(void *)
{
	return 1;
}

long vorbisTell(void *source)
{
	return (long) ((VorbisDecoder::SOggFile *) source)->dataRead;
}

} // anonymous

VorbisDecoder::VorbisDecoder(Data *data, const std::string &extension, int bufferSize)
	: Decoder(data, extension, bufferSize)
	, info(nullptr)
	, comment(nullptr)
	, endian(0)
	, duration(-2.0)
{
	dataFile.dataPtr = (const char *) data->getData();
	dataFile.dataSize = (int64_t) data->getSize();
	dataFile.dataRead = 0;

	callbacks.read_func = vorbisRead;
	callbacks.seek_func = vorbisSeek;
	callbacks.close_func = vorbisClose;
	callbacks.tell_func = vorbisTell;

	if (ov_open_callbacks(&dataFile, &handle, nullptr, 0, callbacks) < 0)
		throw Exception("Could not read Ogg bitstream");

	info = ov_info(&handle, -1);
	comment = ov_comment(&handle, -1);
}

VorbisDecoder::~VorbisDecoder()
{
	ov_clear(&handle);
}

bool VorbisDecoder::accepts(const std::string &ext)
{
	static const char *const supported[] = {"ogg", "oga", "ogv"};
	for (const char *s : supported)
		if (ext == s)
			return true;
	return false;
}

sound::Decoder *VorbisDecoder::clone()
{
	return new VorbisDecoder(data.get(), extension, bufferSize);
}

int VorbisDecoder::decode()
{
	thread::Lock lock(mutex);

	int word = getBitDepth() == 16 ? 2 : 1;
	int frame = word * getChannels();
	int size = 0;

	// vorbisfile refuses a request smaller than one frame; the rest of the
	// buffer is left unused rather than failing the whole buffer.
	while (bufferSize - size >= frame)
	{
		long result = ov_read(&handle, buffer + size, bufferSize - size, endian, word, 1, nullptr);

		if (result == OV_HOLE)
			continue;
		else if (result <= OV_EREAD)
			return -1;
		else if (result == 0)
		{
			eof = true;
			break;
		}
		else if (result > 0)
			size += (int) result;
	}

	// A buffer that holds no whole frame can never decode: report the end.
	if (bufferSize < frame)
		eof = true;

	return size;
}

bool VorbisDecoder::seek(float s)
{
	thread::Lock lock(mutex);

	int result = s <= 0.000001f ? ov_raw_seek(&handle, 0) : ov_time_seek(&handle, s);
	if (result == 0)
	{
		eof = false;
		return true;
	}
	return false;
}

bool VorbisDecoder::rewind()
{
	thread::Lock lock(mutex);

	if (ov_raw_seek(&handle, 0) == 0)
	{
		eof = false;
		return true;
	}
	return false;
}

bool VorbisDecoder::isSeekable()
{
	thread::Lock lock(mutex);
	return ov_seekable(&handle) != 0;
}

int VorbisDecoder::getChannels() const
{
	return info->channels;
}

int VorbisDecoder::getBitDepth() const
{
	return 16;
}

int VorbisDecoder::getSampleRate() const
{
	return (int) info->rate;
}

double VorbisDecoder::getDuration()
{
	thread::Lock lock(mutex);

	if (duration == -2.0)
	{
		duration = ov_time_total(&handle, -1);
		if (duration < 0.0)
			duration = -1.0;
	}
	return duration;
}

} // lullaby
} // sound
} // dido
