#include "STBHandler.h"
#include "common/Exception.h"
#include "modules/filesystem/FileData.h"

#include <climits>
#include <cstdlib>
#include <cstring>

// The engine's own stb_image: three formats only, failure reasons per thread
// (stb's default under C++11), and assertions that raise instead of abort.
// Static, so none of its symbols leave this file.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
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

} // anonymous

bool STBHandler::canDecode(filesystem::FileData *data)
{
	if (!fitsStb(data))
		return false;

	int w = 0, h = 0, comp = 0;
	int status = stbi_info_from_memory((const stbi_uc *) data->getData(), (int) data->getSize(), &w, &h, &comp);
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

	int w = 0, h = 0, comp = 0;
	stbi_uc *pixels = stbi_load_from_memory((const stbi_uc *) data->getData(), (int) data->getSize(), &w, &h, &comp, 4);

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
	if (format != ImageData::ENCODED_TGA)
		throw Exception("Invalid format.");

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
