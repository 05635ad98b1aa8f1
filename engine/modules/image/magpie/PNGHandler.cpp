#include "PNGHandler.h"
#include "common/Exception.h"
#include "common/assertion.h"
#include "modules/filesystem/FileData.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace dido
{
namespace image
{
namespace magpie
{

namespace
{

const unsigned ERROR_OUT_OF_MEMORY = 83;
const unsigned ERROR_SIZE_MISMATCH = 91; // the kit's "decompressed size doesn't match prediction"
const unsigned ERROR_SIZE_OVERFLOW = 92;
const unsigned ERROR_ZLIB = 10000;

// The kit replaces a hook's own code with a generic one of its own; the hook
// keeps its code here so messages name the real cause. Per thread, as
// handlers are shared.
thread_local unsigned hookError = 0;

unsigned hookFailed(unsigned code)
{
	hookError = code;
	return code;
}

// The kit's codes for "the custom zlib hook failed".
bool isHookFailure(unsigned code)
{
	return code == 110 || code == 111;
}

const char *errorText(unsigned code)
{
	if (isHookFailure(code) && hookError != 0)
		code = hookError;
	return lodepng_error_text(code);
}

size_t saturatingMul(size_t a, size_t b)
{
	size_t r;
	return __builtin_mul_overflow(a, b, &r) ? SIZE_MAX : r;
}

// Deflate expands at most 1032:1, so a buffer beyond this can never be
// needed: growing past it only feeds corrupt or hostile streams.
size_t inflateLimit(size_t insize)
{
	size_t r = saturatingMul(insize, 1032);
	return r > SIZE_MAX - 1024 ? SIZE_MAX : r + 1024;
}

uint32_t readBE32(const unsigned char *p)
{
	return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
}

// Raw size of the filtered scanlines, summed over the Adam7 passes when interlaced.
size_t rawImageSize(unsigned w, unsigned h, unsigned bpp, bool interlaced)
{
	auto passSize = [bpp](uint64_t pw, uint64_t ph) -> uint64_t
	{
		if (pw == 0 || ph == 0)
			return 0;
		return ph * (1 + (pw * bpp + 7) / 8);
	};

	if (!interlaced)
		return (size_t) passSize(w, h);

	static const unsigned ix[7] = {0, 4, 0, 2, 0, 1, 0};
	static const unsigned iy[7] = {0, 0, 4, 0, 2, 0, 1};
	static const unsigned dx[7] = {8, 8, 4, 4, 2, 2, 1};
	static const unsigned dy[7] = {8, 8, 8, 4, 4, 2, 2};
	uint64_t total = 0;
	for (int i = 0; i < 7; i++)
		total += passSize(((uint64_t) w + dx[i] - ix[i] - 1) / dx[i], ((uint64_t) h + dy[i] - iy[i] - 1) / dy[i]);
	return (size_t) total;
}

// Finds the IDAT chunks so the hook can tell the image stream from the
// compressed text and colour-profile chunks that go through it too.
void findImageStream(const unsigned char *png, size_t size, InflateHint &hint)
{
	size_t pos = 8;
	while (pos <= size && size - pos >= 12)
	{
		size_t length = readBE32(png + pos);
		if (length > size - pos - 12)
			break;
		const unsigned char *type = png + pos + 4;
		if (memcmp(type, "IDAT", 4) == 0)
		{
			if (hint.streamStart == nullptr)
			{
				hint.streamStart = png + pos + 8;
				hint.firstChunkSize = length;
			}
			hint.streamSize += length;
		}
		else if (memcmp(type, "IEND", 4) == 0)
			break;
		pos += length + 12;
	}
}

} // anonymous

bool InflateHint::isImageStream(const unsigned char *in, size_t insize) const
{
	if (streamStart == nullptr || insize != streamSize)
		return false;
	size_t n = std::min<size_t>(firstChunkSize, 16);
	return memcmp(in, streamStart, n) == 0;
}

namespace
{

// The image stream whose size the header gives, inflated by libdeflate (several
// times zlib's speed) into a buffer of exactly that size. Null unless it fills
// the buffer exactly and checks out; the caller then takes the zlib path,
// which gives every refusal its reason. libdeflate also reads the few codes
// deflate reserves, which zlib refuses and no encoder writes.
unsigned char *inflateWhole(const unsigned char *in, size_t insize, size_t expected)
{
	unsigned char *buffer = (unsigned char *) malloc(expected);
	if (buffer == nullptr)
		return nullptr;
	libdeflate_decompressor *d = libdeflate_alloc_decompressor();
	libdeflate_result result = LIBDEFLATE_BAD_DATA;
	if (d != nullptr)
	{
		// No actual size asked for: libdeflate succeeds only on exactly `expected` bytes.
		result = libdeflate_zlib_decompress(d, in, insize, buffer, expected, nullptr);
		libdeflate_free_decompressor(d);
	}
	if (result != LIBDEFLATE_SUCCESS)
	{
		::free(buffer);
		return nullptr;
	}
	return buffer;
}

} // anonymous

unsigned zlibDecompress(unsigned char **out, size_t *outsize, const unsigned char *in, size_t insize,
	const LodePNGDecompressSettings *settings)
{
	const InflateHint *hint = settings != nullptr ? (const InflateHint *) settings->custom_context : nullptr;
	// Only where the input can hold what the header promises: a buffer of the
	// header's size is otherwise never filled, and is not reserved.
	if (in != nullptr && insize >= 2 && hint != nullptr && hint->expected > 0 && hint->expected <= inflateLimit(insize)
		&& hint->isImageStream(in, insize))
	{
		if (unsigned char *buffer = inflateWhole(in, insize, hint->expected))
		{
			if (out != nullptr)
			{
				::free(*out);
				*out = buffer;
			}
			else
				::free(buffer);
			if (outsize != nullptr)
				*outsize = hint->expected;
			return 0;
		}
	}
	return zlibInflate(out, outsize, in, insize, settings);
}

unsigned zlibInflate(unsigned char **out, size_t *outsize, const unsigned char *in, size_t insize,
	const LodePNGDecompressSettings *settings)
{
	// Nothing shorter than a zlib header can inflate.
	if (in == nullptr || insize < 2)
		return hookFailed(ERROR_ZLIB);

	const InflateHint *hint = settings != nullptr ? (const InflateHint *) settings->custom_context : nullptr;
	const bool imageStream = hint != nullptr && hint->expected > 0 && hint->isImageStream(in, insize);
	const size_t cap = settings != nullptr ? settings->max_output_size : 0;

	// The most this stream may hold: what deflate can give for its size, and
	// no more than the header promises (the image) or the kit allows (text
	// chunks and colour profiles).
	size_t bound = inflateLimit(insize);
	if (imageStream)
		bound = std::min(bound, hint->expected);
	else if (cap != 0)
		bound = std::min(bound, cap);
	// One byte beyond the bound tells a stream that ends there from one that goes on.
	const size_t room = bound + 1;

	// The image stream starts at its full size; others at twice their input.
	size_t capacity = std::min(imageStream ? room : saturatingMul(insize, 2), room);

	unsigned char *buffer;
	if (out != nullptr && *out != nullptr)
	{
		buffer = (unsigned char *) realloc(*out, capacity);
		if (buffer == nullptr)
			return hookFailed(ERROR_OUT_OF_MEMORY); // the slot still holds the old, live buffer
		*out = nullptr; // held here until success, so no failure leaves it behind
	}
	else
		buffer = (unsigned char *) malloc(capacity);
	if (buffer == nullptr)
		return hookFailed(ERROR_OUT_OF_MEMORY);

	z_stream zs;
	memset(&zs, 0, sizeof(zs));
	if (inflateInit(&zs) != Z_OK)
	{
		::free(buffer);
		return hookFailed(ERROR_OUT_OF_MEMORY);
	}

	// One pass over the input into a buffer that grows in place, in pieces
	// zlib's 32-bit counts can hold.
	const unsigned char *nextIn = in;
	size_t inLeft = insize;
	size_t produced = 0;
	unsigned failure = 0;
	for (;;)
	{
		if (zs.avail_in == 0 && inLeft > 0)
		{
			zs.next_in = (Bytef *) nextIn;
			zs.avail_in = (uInt) std::min<size_t>(inLeft, UINT_MAX);
			nextIn += zs.avail_in;
			inLeft -= zs.avail_in;
		}
		if (produced == capacity)
		{
			if (capacity >= room)
			{
				failure = imageStream && bound == hint->expected ? ERROR_SIZE_MISMATCH : ERROR_ZLIB;
				break;
			}
			size_t grown = std::min(saturatingMul(capacity, 2), room);
			unsigned char *larger = (unsigned char *) realloc(buffer, grown);
			if (larger == nullptr)
			{
				failure = ERROR_OUT_OF_MEMORY;
				break;
			}
			buffer = larger;
			capacity = grown;
		}

		zs.next_out = buffer + produced;
		zs.avail_out = (uInt) std::min<size_t>(capacity - produced, UINT_MAX);
		const uInt before = zs.avail_out;
		int status = inflate(&zs, Z_NO_FLUSH);
		produced += before - zs.avail_out;

		if (status == Z_STREAM_END)
		{
			if (produced > bound)
				failure = imageStream && bound == hint->expected ? ERROR_SIZE_MISMATCH : ERROR_ZLIB;
			break;
		}
		// No progress with room left: the input ended before the stream did.
		if (status == Z_BUF_ERROR && zs.avail_out > 0)
		{
			failure = ERROR_ZLIB;
			break;
		}
		if (status != Z_OK && status != Z_BUF_ERROR)
		{
			failure = status == Z_MEM_ERROR ? ERROR_OUT_OF_MEMORY : ERROR_ZLIB;
			break;
		}
	}
	inflateEnd(&zs);

	if (failure != 0)
	{
		::free(buffer);
		// A size past the kit's own cap lets it report that instead.
		if (!imageStream && cap != 0 && produced > cap && outsize != nullptr)
			*outsize = produced;
		return hookFailed(failure);
	}

	if (out != nullptr)
		*out = buffer;
	else
		::free(buffer);
	if (outsize != nullptr)
		*outsize = produced;
	return 0;
}

unsigned zlibCompress(unsigned char **out, size_t *outsize, const unsigned char *in, size_t insize,
	const LodePNGCompressSettings *)
{
	uLong bound = compressBound((uLong) insize);
	unsigned char *buffer = (unsigned char *) malloc(bound);
	if (buffer == nullptr)
		return hookFailed(ERROR_OUT_OF_MEMORY);

	uLongf length = bound;
	if (compress(buffer, &length, in, (uLong) insize) != Z_OK)
	{
		::free(buffer);
		return hookFailed(ERROR_ZLIB);
	}

	if (out != nullptr)
		*out = buffer;
	else
		::free(buffer);
	if (outsize != nullptr)
		*outsize = length;
	return 0;
}

bool PNGHandler::canDecode(filesystem::FileData *data)
{
	unsigned w = 0, h = 0;
	lodepng::State state;
	unsigned status = lodepng_inspect(&w, &h, &state, (const unsigned char *) data->getData(), data->getSize());
	return status == 0 && w > 0 && h > 0;
}

bool PNGHandler::canEncode(ImageData::EncodedFormat format)
{
	return format == ImageData::ENCODED_PNG;
}

FormatHandler::DecodedImage PNGHandler::decode(filesystem::FileData *fd)
{
	const unsigned char *in = (const unsigned char *) fd->getData();
	size_t insize = fd->getSize();

	InflateHint hint;
	{
		unsigned w = 0, h = 0;
		lodepng::State header;
		if (lodepng_inspect(&w, &h, &header, in, insize) == 0)
		{
			// Refused before inflating: ImageData counts its pixels in 32 bits.
			if (w > INT_MAX || h > INT_MAX || !ImageData::validSize((int) w, (int) h))
				throw Exception("Could not decode PNG image (%s)", lodepng_error_text(ERROR_SIZE_OVERFLOW));
			if ((uint64_t) w * h > (uint64_t) MAX_PIXELS)
				throw Exception("Could not decode PNG image (image too large: %ux%u pixels, more than %d)", w, h, MAX_PIXELS);
			hint.expected = rawImageSize(w, h, lodepng_get_bpp(&header.info_png.color), header.info_png.interlace_method != 0);
			findImageStream(in, insize, hint);
		}
	}

	lodepng::State state;
	state.info_raw.colortype = LCT_RGBA;
	state.info_raw.bitdepth = 8;
	state.decoder.zlibsettings.custom_zlib = zlibDecompress;
	state.decoder.zlibsettings.custom_context = &hint;

	unsigned char *pixels = nullptr;
	unsigned w = 0, h = 0;
	hookError = 0;
	unsigned status = lodepng_decode(&pixels, &w, &h, &state, in, insize);
	if (status != 0)
	{
		::free(pixels);
		throw Exception("Could not decode PNG image (%s)", errorText(status));
	}

	DecodedImage img;
	img.width = (int) w;
	img.height = (int) h;
	img.size = (size_t) w * h * 4;
	img.data = pixels;
	return img;
}

FormatHandler::EncodedBytes PNGHandler::encode(const DecodedImage &img, ImageData::EncodedFormat format)
{
	// Encoders are picked by canEncode.
	DIDO_ASSERT(format == ImageData::ENCODED_PNG, "the PNG encoder encodes PNG only");

	lodepng::State state;
	state.info_raw.colortype = LCT_RGBA;
	state.info_raw.bitdepth = 8;
	state.info_png.color.colortype = LCT_RGBA;
	state.info_png.color.bitdepth = 8;
	state.encoder.zlibsettings.custom_zlib = zlibCompress;

	unsigned char *out = nullptr;
	size_t outsize = 0;
	hookError = 0;
	unsigned status = lodepng_encode(&out, &outsize, img.data, (unsigned) img.width, (unsigned) img.height, &state);
	if (status != 0)
	{
		::free(out);
		throw Exception("Could not encode PNG image (%s)", errorText(status));
	}

	EncodedBytes result;
	result.size = outsize;
	result.data = out;
	return result;
}

void PNGHandler::free(uint8_t *mem)
{
	if (mem != nullptr)
		::free(mem);
}

} // magpie
} // image
} // dido
