/*
 * Parses a RIFF WAVE header and serves the samples as a stream of output bytes. open must succeed
 * first: it walks the chunks, lets parseFormat fill info, and sets the data bounds and default
 * output format. read then splits each request into runs of samples, and convert fetches them
 * through the IO callbacks and changes their width where needed. Position is kept in output bytes,
 * so setOutputFormat and seek recompute it from samples.
 */
#include "WaveReader.h"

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

uint16_t le16(const uint8_t *p)
{
	return (uint16_t) (p[0] | p[1] << 8);
}

uint32_t le32(const uint8_t *p)
{
	return (uint32_t) p[0] | (uint32_t) p[1] << 8 | (uint32_t) p[2] << 16 | (uint32_t) p[3] << 24;
}

const uint16_t TAG_PCM = 1;
const uint16_t TAG_FLOAT = 3;
const uint16_t TAG_EXTENSIBLE = 0xFFFE;

// The sub-format of an extensible header: the format tag in its first two
// bytes, then this fixed tail.
const uint8_t GUID_TAIL[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Scales by 32767 on both sides, so -32768 is never produced. 0.5 becomes 16383, the fraction
// being dropped. NaN becomes silence, and values beyond full scale are clamped because casting
// them would be undefined.
int16_t floatToS16(double v)
{
	if (v != v)
		return 0;
	if (v >= 1.0)
		return 32767;
	if (v <= -1.0)
		return -32767;
	return (int16_t) (v * 32767.0);
}

} // anonymous

WaveReader::WaveReader(const IO &io)
	: io(io)
	, info()
	, formatFound(false)
	, dataOffset(0)
	, dataSize(0)
	, inBytes(0)
	, outBytes(0)
	, outFormat(FORMAT_PCM_S16)
	, outPosition(0)
	, outSize(0)
{
}

bool WaveReader::open()
{
	uint64_t total = io.size(io.user);
	uint8_t header[12];
	if (total < 12 || !io.seek(io.user, 0) || io.read(io.user, header, 12) != 12)
		return false;
	if (memcmp(header, "RIFF", 4) != 0 || memcmp(header + 8, "WAVE", 4) != 0)
		return false;

	// The RIFF size is not trusted: writers that never finish a file leave
	// it (and the data size) at their maximum. The bytes there are bound it.
	bool dataFound = false;
	uint64_t pos = 12;
	// Stops once both chunks are known, in whichever order they come. The 8 is the size of a chunk
	// header, so total - body below cannot wrap.
	while (pos + 8 <= total && !(formatFound && dataFound))
	{
		uint8_t chunk[8];
		if (!io.seek(io.user, pos) || io.read(io.user, chunk, 8) != 8)
			return false;
		uint32_t size = le32(chunk + 4);
		uint64_t body = pos + 8;
		uint64_t available = total - body;

		if (memcmp(chunk, "fmt ", 4) == 0 && !formatFound)
		{
			// A format chunk must fit whole, whereas a data chunk that runs past the end is cut to
			// the bytes present.
			if (size > available || !parseFormat(body, size))
				return false;
			formatFound = true;
		}
		else if (memcmp(chunk, "data", 4) == 0 && !dataFound)
		{
			dataOffset = body;
			dataSize = size < available ? size : available;
			dataFound = true;
		}

		// Chunks are padded to an even size.
		pos = body + size + (size & 1);
	}

	if (!formatFound || !dataFound)
		return false;

	// A trailing partial frame is dropped: 1003 data bytes at 4 bytes a frame give 250 frames.
	info.length = dataSize / (uint64_t) info.blockSize;
	outFormat = info.format == FORMAT_PCM_U8 ? FORMAT_PCM_U8 : FORMAT_PCM_S16;
	outBytes = outFormat == FORMAT_PCM_U8 ? 1 : 2;
	outSize = info.length * (uint64_t) info.channels * (uint64_t) outBytes;
	outPosition = 0;
	return true;
}

bool WaveReader::parseFormat(uint64_t offset, uint32_t size)
{
	// 16 bytes hold the fields of a plain header. A longer chunk is read up to 40 bytes, enough
	// for the extensible form.
	if (size < 16)
		return false;

	uint8_t fmt[40] = {};
	size_t want = size < sizeof(fmt) ? size : sizeof(fmt);
	if (!io.seek(io.user, offset) || io.read(io.user, fmt, want) != want)
		return false;

	uint16_t tag = le16(fmt);
	int channels = le16(fmt + 2);
	uint32_t rate = le32(fmt + 4);
	int blockAlign = le16(fmt + 12);
	int bits = le16(fmt + 14);

	if (tag == TAG_EXTENSIBLE)
	{
		if (size < 40 || le16(fmt + 16) < 22 || memcmp(fmt + 26, GUID_TAIL, sizeof(GUID_TAIL)) != 0)
			return false;
		// From here the sub-format's tag stands in for the extensible one, so both header kinds
		// share the checks below.
		tag = le16(fmt + 24);
	}

	if (channels < 1 || rate == 0 || bits % 8 != 0)
		return false;

	Format format;
	if (tag == TAG_PCM && bits == 8)
		format = FORMAT_PCM_U8;
	else if (tag == TAG_PCM && bits == 16)
		format = FORMAT_PCM_S16;
	else if (tag == TAG_PCM && bits == 24)
		format = FORMAT_PCM_S24;
	else if (tag == TAG_PCM && bits == 32)
		format = FORMAT_PCM_S32;
	else if (tag == TAG_FLOAT && bits == 32)
		format = FORMAT_FLOAT32;
	else if (tag == TAG_FLOAT && bits == 64)
		format = FORMAT_FLOAT64;
	else
		return false;

	// Frames are exactly one container per channel.
	if (blockAlign != channels * (bits / 8))
		return false;

	info.format = format;
	info.channels = channels;
	info.sampleRate = rate;
	info.bitsPerSample = bits;
	info.blockSize = blockAlign;
	inBytes = bits / 8;
	return true;
}

// Can be called in the middle of a stream. An 8-bit file at output byte 100 is at sample 100,
// which becomes byte 200 once the output is 16-bit.
bool WaveReader::setOutputFormat(Format format)
{
	if (format == FORMAT_PCM_U8 && info.format != FORMAT_PCM_U8)
		return false;
	if (format != FORMAT_PCM_U8 && format != FORMAT_PCM_S16)
		return false;

	// Keep the position in samples across the change of width.
	uint64_t sample = outBytes > 0 ? outPosition / (uint64_t) outBytes : 0;
	outFormat = format;
	outBytes = format == FORMAT_PCM_U8 ? 1 : 2;
	outSize = info.length * (uint64_t) info.channels * (uint64_t) outBytes;
	outPosition = sample * (uint64_t) outBytes;
	return true;
}

// Here sample and count run over the interleaved samples of all channels, not over frames. out
// must have room for count * outBytes bytes.
bool WaveReader::convert(uint64_t sample, size_t count, uint8_t *out)
{
	// The header check bounds every sample read here inside the data chunk.
	uint64_t at = dataOffset + sample * (uint64_t) inBytes;
	size_t bytes = count * (size_t) inBytes;
	// Consecutive reads already stand at the right place and skip the seek.
	if (io.tell(io.user) != at && !io.seek(io.user, at))
		return false;

	bool direct = (info.format == FORMAT_PCM_U8 && outFormat == FORMAT_PCM_U8)
		|| (info.format == FORMAT_PCM_S16 && outFormat == FORMAT_PCM_S16);
	if (direct)
		return io.read(io.user, out, bytes) == bytes;

	// Only 16-bit output gets this far, since 8-bit output is allowed for 8-bit files alone and
	// those are copied directly above.
	uint8_t in[4096];
	while (count > 0)
	{
		size_t n = sizeof(in) / (size_t) inBytes;
		if (n > count)
			n = count;
		size_t want = n * (size_t) inBytes;
		if (io.read(io.user, in, want) != want)
			return false;

		for (size_t i = 0; i < n; i++)
		{
			const uint8_t *p = in + i * (size_t) inBytes;
			int16_t s = 0;
			switch (info.format)
			{
			case FORMAT_PCM_U8:
				// Moves the unsigned midpoint to zero: 128 gives 0, 255 gives 32512 and 0 gives
				// -32768.
				s = (int16_t) ((p[0] - 128) * 256);
				break;
			case FORMAT_PCM_S16:
				s = (int16_t) le16(p);
				break;
			case FORMAT_PCM_S24:
				// Keeps the upper two of three little-endian bytes: 56 34 12 in hex becomes
				// 0x1234. The 32-bit case drops two low bytes in the same way.
				s = (int16_t) le16(p + 1);
				break;
			case FORMAT_PCM_S32:
				s = (int16_t) le16(p + 2);
				break;
			case FORMAT_FLOAT32:
			{
				uint32_t u = le32(p);
				float f;
				// Copying the bits avoids reading the integer through a float pointer, which the
				// aliasing rules forbid.
				memcpy(&f, &u, sizeof(f));
				s = floatToS16(f);
				break;
			}
			case FORMAT_FLOAT64:
			{
				uint64_t u = (uint64_t) le32(p) | (uint64_t) le32(p + 4) << 32;
				double d;
				memcpy(&d, &u, sizeof(d));
				s = floatToS16(d);
				break;
			}
			}
			out[0] = (uint8_t) (s & 0xFF);
			out[1] = (uint8_t) ((uint16_t) s >> 8);
			out += 2;
		}
		count -= n;
	}
	return true;
}

// On failure count holds the bytes delivered before the error, and outPosition stands just after
// them.
bool WaveReader::read(void *dst, size_t &count)
{
	uint8_t *out = (uint8_t *) dst;
	uint64_t want = count;
	// The subtraction cannot wrap, because seek refuses positions past the end and each read stops
	// at outSize.
	if (want > outSize - outPosition)
		want = outSize - outPosition;
	count = 0;

	while (want > 0)
	{
		uint64_t sample = outPosition / (uint64_t) outBytes;
		unsigned offset = (unsigned) (outPosition % (uint64_t) outBytes);

		// A request that splits a sample gets its bytes from a whole one.
		if (offset != 0 || want < (uint64_t) outBytes)
		{
			// Reading 3 bytes of 16-bit output takes one whole sample, then the first byte of the
			// next. The following read starts at offset 1 and picks up the second byte.
			uint8_t one[2];
			if (!convert(sample, 1, one))
				return false;
			size_t n = (size_t) outBytes - offset;
			if (n > want)
				n = (size_t) want;
			memcpy(out, one + offset, n);
			out += n;
			count += n;
			outPosition += n;
			want -= n;
			continue;
		}

		uint64_t samples = want / (uint64_t) outBytes;
		if (samples > 65536)
			samples = 65536;
		if (!convert(sample, (size_t) samples, out))
			return false;
		size_t n = (size_t) samples * (size_t) outBytes;
		out += n;
		count += n;
		outPosition += n;
		want -= n;
	}
	return true;
}

bool WaveReader::seek(uint64_t sample)
{
	if (sample > info.length)
		return false;
	// Frame 1000 of a 16-bit stereo output is byte 4000. Seeking to exactly info.length is
	// allowed, and the next read then returns 0 bytes.
	outPosition = sample * (uint64_t) info.channels * (uint64_t) outBytes;
	return true;
}

} // lullaby
} // sound
} // dido
