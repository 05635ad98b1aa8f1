#include "VorbisDecoder.h"
#include "common/Exception.h"
#include "common/assertion.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>

namespace dido
{
namespace sound
{
namespace lullaby
{

namespace
{

typedef VorbisDecoder::SOggFile::Span Span;

// The pages of the Vorbis stream of each link, as spans of the file, when the
// file's first link holds other streams too; else nothing, and the file is
// read as it stands. vorbisfile's seekable reading of a multiplexed file
// decodes nothing from the start when the sound's only data page, also its
// last, comes after another stream's pages (a sound shorter than its
// picture); shown only the Vorbis pages it reads a plain Vorbis file, seeks
// and duration included.
std::vector<Span> vorbisSpans(const char *data, int64_t size)
{
	std::vector<Span> spans;
	ogg_sync_state sync;
	ogg_sync_init(&sync);

	int64_t fed = 0;
	int64_t pos = 0;
	int64_t view = 0;
	bool multiplexed = false;
	bool linkHasData = false;
	bool haveSerial = false;
	int serial = 0;
	ogg_page page;

	for (;;)
	{
		long n = ogg_sync_pageseek(&sync, &page);
		if (n == 0)
		{
			if (fed >= size)
				break;
			long chunk = (long) std::min<int64_t>(65536, size - fed);
			char *buffer = ogg_sync_buffer(&sync, chunk);
			if (buffer == nullptr)
				break;
			memcpy(buffer, data + fed, (size_t) chunk);
			ogg_sync_wrote(&sync, chunk);
			fed += chunk;
			continue;
		}
		if (n < 0)
		{
			// Bytes that are no page: vorbisfile would skip them too.
			pos -= n;
			continue;
		}

		if (ogg_page_bos(&page))
		{
			// Every stream of a link starts before the link's first data page.
			if (linkHasData)
			{
				linkHasData = false;
				haveSerial = false;
			}
			bool vorbis = page.body_len >= 7 && page.body[0] == 1 && memcmp(page.body + 1, "vorbis", 6) == 0;
			if (vorbis && !haveSerial)
			{
				serial = ogg_page_serialno(&page);
				haveSerial = true;
			}
			else
				multiplexed = true;
		}
		else if (!linkHasData)
		{
			linkHasData = true;
			// A lone Vorbis stream, or none (vorbisfile refuses the file then).
			if (!multiplexed || !haveSerial)
			{
				spans.clear();
				break;
			}
		}

		if (haveSerial && ogg_page_serialno(&page) == serial)
		{
			if (!spans.empty() && spans.back().offset + spans.back().size == pos)
				spans.back().size += n;
			else
				spans.push_back({view, pos, n});
			view += n;
		}
		pos += n;
	}

	ogg_sync_clear(&sync);
	if (!multiplexed)
		spans.clear();
	return spans;
}

// Copies bytes of the view, which the caller keeps within its size.
void copyOut(const VorbisDecoder::SOggFile &file, char *to, int64_t from, int64_t bytes)
{
	DIDO_ASSERT(from >= 0 && bytes >= 0 && bytes <= file.dataSize - from, "a copy stays inside the view");
	if (file.spans.empty())
	{
		memcpy(to, file.dataPtr + from, (size_t) bytes);
		return;
	}

	// The last span that starts at or before from.
	auto span = std::upper_bound(file.spans.begin(), file.spans.end(), from,
		[](int64_t p, const Span &s) { return p < s.at; }) - 1;
	while (bytes > 0)
	{
		int64_t inside = from - span->at;
		int64_t n = std::min(bytes, span->size - inside);
		memcpy(to, file.dataPtr + span->offset + inside, (size_t) n);
		to += n;
		from += n;
		bytes -= n;
		++span;
	}
}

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
	copyOut(*file, (char *) ptr, file->dataRead, (int64_t) bytes);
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

// Whether the stream's segment table and body agree. Seeking some damaged
// files, vorbisfile takes in a page whose table belongs to another page; the
// packets then run past the body and the next page taken in corrupts memory.
bool streamIsWhole(const ogg_stream_state &os)
{
	if (os.body_returned < 0 || os.body_returned > os.body_fill || os.lacing_returned < 0 ||
		os.lacing_returned > os.lacing_fill || os.lacing_packet > os.lacing_fill)
		return false;
	long bytes = 0;
	for (long i = os.lacing_returned; i < os.lacing_fill; i++)
		bytes += os.lacing_vals[i] & 0xff;
	return bytes == os.body_fill - os.body_returned;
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
	dataFile.spans = vorbisSpans(dataFile.dataPtr, dataFile.dataSize);
	if (!dataFile.spans.empty())
		dataFile.dataSize = dataFile.spans.back().at + dataFile.spans.back().size;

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
		if (!streamIsWhole(handle.os))
			return -1;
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

	// Before the start or not a number is no place in the sound.
	if (!(s >= 0.0f))
		return false;
	int result = s <= 0.000001f ? ov_raw_seek(&handle, 0) : ov_time_seek(&handle, s);
	if (result == 0 && streamIsWhole(handle.os))
	{
		eof = false;
		return true;
	}
	return false;
}

bool VorbisDecoder::rewind()
{
	thread::Lock lock(mutex);

	if (ov_raw_seek(&handle, 0) == 0 && streamIsWhole(handle.os))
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
