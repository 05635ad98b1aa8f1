#include "STBHandler.h"
#include "common/Exception.h"
#include "common/assertion.h"
#include "modules/filesystem/FileData.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

// The engine's own stb_image: three formats only, failure reasons per thread
// (stb's default under C++11), and assertions that raise instead of abort.
// Static, so none of its symbols leave this file.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
// Zeroed blocks: a scan may name a Huffman table no segment defined, and stb
// then decodes through whatever its decoder's memory held, indices included.
// An all-zero table decodes every code as 0, safely.
#define STBI_MALLOC(size) calloc(1, size)
#define STBI_REALLOC(p, size) realloc(p, size)
#define STBI_FREE(p) free(p)
#define STBI_ASSERT(x) \
	do \
	{ \
		if (!(x)) \
			throw dido::Exception("Could not decode image (stb_image assertion '%s' failed)", #x); \
	} while (0)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#pragma GCC diagnostic ignored "-Wshadow"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace dido
{
namespace image
{
namespace magpie
{

namespace
{

const size_t TGA_HEADER_SIZE = 18;

// stb_image takes its input size as an int.
bool fitsStb(filesystem::FileData *data)
{
	return data->getSize() <= (size_t) INT_MAX;
}

// The file's bytes, read as stb_image reads them: zero past the end.
struct Bytes
{
	const uint8_t *p;
	size_t size;

	uint8_t at(size_t i) const { return i < size ? p[i] : 0; }
	uint32_t be16(size_t i) const { return (uint32_t) at(i) << 8 | at(i + 1); }
	uint32_t le16(size_t i) const { return at(i) | (uint32_t) at(i + 1) << 8; }
	uint32_t le32(size_t i) const { return le16(i) | le16(i + 2) << 16; }
};

Bytes bytesOf(filesystem::FileData *data)
{
	return {(const uint8_t *) data->getData(), data->getSize()};
}

enum class Kind
{
	NONE,
	JPEG,
	BMP,
	TGA,
};

// Which of its readers stb_image hands the bytes to, by its own tests.
Kind kindOf(const Bytes &b)
{
	stbi__context s;
	stbi__start_mem(&s, b.p, (int) b.size);

	// The JPEG test: fill bytes, then the start-of-image marker.
	size_t i = 0;
	if (b.at(0) == 0xFF)
	{
		while (i < b.size && b.at(i) == 0xFF)
			i++;
		if (i < b.size && b.at(i) == 0xD8)
			return Kind::JPEG;
	}
	if (stbi__bmp_test(&s))
		return Kind::BMP;
	if (stbi__tga_test(&s))
		return Kind::TGA;
	return Kind::NONE;
}

// stb_image 2.27 builds each Huffman table in arrays of 256 codes without
// checking the counts a table declares, so a larger table writes past them.
// Every table stb could read is checked here first: it reads marker segments
// by their lengths (skipping stray bytes between them) and the entropy-coded
// data after a scan header up to the next marker that is neither a restart
// nor a stuffed byte. Wherever stb leaves that path it fails before reading
// another table.
bool dhtSegmentFits(const Bytes &b, size_t at)
{
	int64_t left = (int64_t) b.be16(at) - 2;
	size_t pos = at + 2;
	while (left > 0 && pos < b.size)
	{
		uint8_t q = b.at(pos);
		if ((q >> 4) > 1 || (q & 15) > 3)
			return true; // stb stops at the bad header
		int64_t codes = 0;
		for (int i = 0; i < 16; i++)
			codes += b.at(pos + 1 + i);
		if (codes > 256)
			return false;
		pos += 17 + (size_t) codes;
		left -= 17 + codes;
	}
	return true;
}

size_t skipEntropyCoded(const Bytes &b, size_t pos)
{
	while (pos < b.size)
	{
		if (b.p[pos] != 0xFF)
		{
			pos++;
			continue;
		}
		size_t next = pos + 1;
		while (next < b.size && b.p[next] == 0xFF)
			next++;
		if (next >= b.size)
			return b.size;
		uint8_t c = b.p[next];
		if (c != 0x00 && (c < 0xD0 || c > 0xD7))
			return pos;
		pos = next + 1;
	}
	return pos;
}

bool huffmanTablesFit(const Bytes &b)
{
	size_t pos = 0;
	bool first = true;
	while (pos < b.size)
	{
		while (pos < b.size && b.p[pos] != 0xFF)
			pos++;
		while (pos < b.size && b.p[pos] == 0xFF)
			pos++;
		if (pos >= b.size)
			return true;
		uint8_t marker = b.p[pos++];

		if (first)
		{
			first = false;
			if (marker != 0xD8)
				return true;
			continue;
		}

		// End of image, or markers stb refuses outright: it reads no further.
		if (marker == 0xD9 || marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
			return true;

		uint32_t length = b.be16(pos);
		if (length < 2)
			return true; // every segment stb reads fails on such a length
		if (marker == 0xC4 && !dhtSegmentFits(b, pos))
			return false;
		pos += length;
		if (marker == 0xDA)
			pos = skipEntropyCoded(b, pos);
	}
	return true;
}

// Why the declared size cannot be decoded, or "" when it can: too many
// pixels for any format, and more pixel data than the file can hold: the
// uncompressed formats byte for byte, TGA's run lengths at most 128 pixels a
// packet, JPEG at least a bit a block.
std::string sizeProblem(const Bytes &b, Kind kind)
{
	int64_t w = 0, h = 0;
	// Bytes of pixel data the size needs at least, and where they can start.
	std::function<int64_t()> need = [] { return (int64_t) 0; };
	int64_t start = 0;

	switch (kind)
	{
	case Kind::JPEG:
	{
		int iw = 0, ih = 0, comp = 0;
		if (!stbi_info_from_memory(b.p, (int) b.size, &iw, &ih, &comp))
			return "";
		w = iw;
		h = ih;
		// Every 8 x 8 block of the full-size plane takes at least one bit
		// (its DC code), so a file cannot hold more blocks than 8 per byte;
		// stb would fill the missing data with zeros.
		need = [=] { return ((w + 7) / 8 * ((h + 7) / 8) + 7) / 8; };
		break;
	}
	case Kind::BMP:
	{
		uint32_t headerSize = b.le32(14);
		int64_t bpp;
		if (headerSize == 12)
		{
			w = b.le16(18);
			h = b.le16(20);
			bpp = b.le16(24);
		}
		else
		{
			w = b.le32(18);
			h = std::llabs((long long) (int32_t) b.le32(22));
			bpp = b.le16(28);
			// Run-length and embedded formats stb refuses itself, before
			// allocating; it reads the field signed, so negatives pass as 0.
			int32_t compression = (int32_t) b.le32(30);
			if (compression == 1 || compression == 2 || compression >= 4 || (compression == 3 && bpp != 16 && bpp != 32))
				break;
		}
		// stb reads 1, 4 and 8 bits through a palette, 16 and 24 as they are
		// and anything larger as 32.
		if (bpp < 16 && bpp != 1 && bpp != 4 && bpp != 8)
			return "bad bpp";
		start = 14 + (int64_t) headerSize;
		need = [=] {
			int64_t row = bpp == 1 ? (w + 7) / 8 : bpp == 4 ? (w + 1) / 2 : bpp == 8 ? w
				: w * (bpp == 16 ? 2 : bpp == 24 ? 3 : 4);
			int64_t stride = (row + 3) & ~(int64_t) 3;
			return h > 0 ? stride * (h - 1) + row : 0;
		};
		break;
	}
	case Kind::TGA:
	{
		w = b.le16(12);
		h = b.le16(14);
		int64_t pixelBytes = (b.at(16) + 7) / 8;
		bool runLength = b.at(2) >= 8;
		start = (int64_t) TGA_HEADER_SIZE;
		need = [=] { return runLength ? (w * h + 127) / 128 * (1 + pixelBytes) : w * h * pixelBytes; };
		break;
	}
	case Kind::NONE:
		return "";
	}

	char text[128];
	if (w > FormatHandler::MAX_PIXELS || h > FormatHandler::MAX_PIXELS || w * h > FormatHandler::MAX_PIXELS)
	{
		snprintf(text, sizeof(text), "image too large: %lldx%lld pixels, more than %d", (long long) w, (long long) h,
			FormatHandler::MAX_PIXELS);
		return text;
	}
	if (need() > (int64_t) b.size - start)
	{
		snprintf(text, sizeof(text), "file too short for a %lldx%lld image", (long long) w, (long long) h);
		return text;
	}
	return "";
}

} // anonymous

bool STBHandler::canDecode(filesystem::FileData *data)
{
	if (!fitsStb(data))
		return false;

	// A JPEG whose tables stb cannot hold is still a JPEG: decode says why it fails.
	Bytes b = bytesOf(data);
	if (kindOf(b) == Kind::JPEG && !huffmanTablesFit(b))
		return true;

	int w = 0, h = 0, comp = 0;
	int status = stbi_info_from_memory(b.p, (int) b.size, &w, &h, &comp);
	return status == 1 && w > 0 && h > 0;
}

bool STBHandler::canEncode(ImageData::EncodedFormat format)
{
	return format == ImageData::ENCODED_TGA;
}

FormatHandler::DecodedImage STBHandler::decode(filesystem::FileData *data)
{
	if (!fitsStb(data))
		throw Exception("Could not decode image with stb_image (%s).", "file too large");

	// Refused before stb allocates anything.
	Bytes b = bytesOf(data);
	Kind kind = kindOf(b);
	if (kind == Kind::JPEG && !huffmanTablesFit(b))
		throw Exception("Could not decode image with stb_image (%s).", "bad Huffman table");
	std::string problem = sizeProblem(b, kind);
	if (!problem.empty())
		throw Exception("Could not decode image with stb_image (%s).", problem.c_str());

	int w = 0, h = 0, comp = 0;
	stbi_uc *pixels = stbi_load_from_memory(b.p, (int) b.size, &w, &h, &comp, 4);

	if (pixels == nullptr || w <= 0 || h <= 0)
	{
		stbi_image_free(pixels);
		const char *reason = stbi_failure_reason();
		throw Exception("Could not decode image with stb_image (%s).", reason != nullptr ? reason : "unknown error");
	}

	DecodedImage img;
	img.width = w;
	img.height = h;
	img.size = (size_t) w * h * 4;
	img.data = pixels;
	return img;
}

FormatHandler::EncodedBytes STBHandler::encode(const DecodedImage &img, ImageData::EncodedFormat format)
{
	// Encoders are picked by canEncode.
	DIDO_ASSERT(format == ImageData::ENCODED_TGA, "the TGA encoder encodes TGA only");

	// The header holds 16 bits for each side; a larger image would be written
	// with a wrong size.
	if (img.width > 0xFFFF || img.height > 0xFFFF)
		throw Exception("Cannot encode a %dx%d image as TGA: width and height must be at most 65535.", img.width, img.height);

	size_t pixelBytes = (size_t) img.width * img.height * 4;
	size_t size = TGA_HEADER_SIZE + pixelBytes;
	uint8_t *out = (uint8_t *) malloc(size);
	if (out == nullptr)
		throw Exception("Out of memory.");

	uint8_t header[TGA_HEADER_SIZE] = {};
	header[2] = 2; // uncompressed true-colour
	header[7] = 32;
	header[12] = img.width & 0xFF;
	header[13] = (img.width >> 8) & 0xFF;
	header[14] = img.height & 0xFF;
	header[15] = (img.height >> 8) & 0xFF;
	header[16] = 32;
	header[17] = 0x20; // top-left origin
	memcpy(out, header, TGA_HEADER_SIZE);

	// The pixels in order with R and B swapped (BGRA), in one pass.
	const uint8_t *from = img.data;
	uint8_t *to = out + TGA_HEADER_SIZE;
	for (size_t i = 0; i < pixelBytes; i += 4)
	{
		uint32_t v;
		memcpy(&v, from + i, 4);
		v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
		memcpy(to + i, &v, 4);
	}

	EncodedBytes result;
	result.size = size;
	result.data = out;
	return result;
}

void STBHandler::free(uint8_t *mem)
{
	::free(mem);
}

} // magpie
} // image
} // dido
