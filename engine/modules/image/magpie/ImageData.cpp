/*
 * Holds RGBA8 pixels that were decoded from a file, created blank, copied or adopted, and encodes
 * them back to a file. Every constructor retains the handlers first, since decode and encode
 * choose from that list. decodeHandler records how the pixel block must be freed: through the
 * handler that decoded it, or with delete[] when it is null.
 */
#include "ImageData.h"
#include "common/Exception.h"
#include "common/memory.h"
#include "modules/filesystem/FileData.h"

#include <cstring>
#include <new>

namespace dido
{
namespace image
{
namespace magpie
{

ImageData::ImageData(const std::vector<FormatHandler *> &handlers, filesystem::FileData *data)
	: decodeHandler(nullptr)
{
	retainHandlers(handlers);
	try
	{
		decode(data);
	}
	catch (...)
	{
		// The destructor does not run for a constructor that throws, so the references taken above
		// are given back here.
		releaseHandlers();
		throw;
	}
}

ImageData::ImageData(const std::vector<FormatHandler *> &handlers, int w, int h)
	: decodeHandler(nullptr)
{
	retainHandlers(handlers);
	try
	{
		create(w, h, nullptr);
		// With null pixels create leaves the block uninitialised; this makes it transparent black.
		memset(data, 0, getSize());
	}
	catch (...)
	{
		releaseHandlers();
		throw;
	}
}

ImageData::ImageData(const std::vector<FormatHandler *> &handlers, int w, int h, void *pixels, bool own)
	: decodeHandler(nullptr)
{
	retainHandlers(handlers);
	try
	{
		if (own)
		{
			// A refused size throws before the pointer is taken, so the caller still owns the
			// pixels.
			if (!validSize(w, h))
				throw Exception("Invalid image size.");
			width = w;
			height = h;
			data = (uint8_t *) pixels;
		}
		else
			create(w, h, pixels);
	}
	catch (...)
	{
		releaseHandlers();
		throw;
	}
}

ImageData::~ImageData()
{
	// The pixels go first: freeData may call decodeHandler, which the release below could destroy.
	freeData();
	releaseHandlers();
}

void ImageData::retainHandlers(const std::vector<FormatHandler *> &list)
{
	formatHandlers = list;
	for (FormatHandler *h : formatHandlers)
		h->retain();
}

void ImageData::releaseHandlers()
{
	for (FormatHandler *h : formatHandlers)
		h->release();
	formatHandlers.clear();
}

void ImageData::freeData()
{
	if (decodeHandler != nullptr)
		decodeHandler->free(data);
	else
		delete[] data;
	data = nullptr;
}

void ImageData::create(int w, int h, void *pixels)
{
	// The pixel count is a signed 32-bit product everywhere.
	if (!validSize(w, h))
		throw Exception("Invalid image size.");
	// Refused before the block is filled page by page.
	if (!fitsInMemory((size_t) w * h, 4))
		throw Exception("Out of memory");

	// The new block is allocated and filled before the old one is freed, so a failure leaves the
	// image unchanged.
	uint8_t *block = new (std::nothrow) uint8_t[(size_t) w * h * 4];
	if (block == nullptr)
		throw Exception("Out of memory");

	if (pixels != nullptr)
		memcpy(block, pixels, (size_t) w * h * 4);

	freeData();
	width = w;
	height = h;
	data = block;
	decodeHandler = nullptr;
}

void ImageData::decode(filesystem::FileData *fd)
{
	FormatHandler *decoder = nullptr;
	for (FormatHandler *h : formatHandlers)
	{
		if (h->canDecode(fd))
		{
			decoder = h;
			break;
		}
	}

	// Starts with null data, so having no decoder and having one that returns nothing end in the
	// same exception.
	FormatHandler::DecodedImage img;
	if (decoder != nullptr)
		img = decoder->decode(fd);

	if (img.data == nullptr)
		throw Exception("Could not decode file '%s' to ImageData: unsupported file format", fd->getFilename().c_str());

	// The pixel calls index by width and height alone, so the block must be exactly that large: 3
	// x 2 pixels need 24 bytes.
	if (!validSize(img.width, img.height) || img.size != (size_t) img.width * img.height * 4)
	{
		// The image has not adopted the block yet, so it goes straight back to the decoder that
		// made it.
		decoder->free(img.data);
		throw Exception("Could not convert image!");
	}

	freeData();
	width = img.width;
	height = img.height;
	data = img.data;
	decodeHandler = decoder;
}

filesystem::FileData *ImageData::encode(EncodedFormat format, const char *filename)
{
	// Only borrows the pixels; no copy is made.
	FormatHandler::DecodedImage raw;
	raw.width = width;
	raw.height = height;
	raw.size = getSize();
	raw.data = data;

	FormatHandler *encoder = nullptr;
	FormatHandler::EncodedBytes encoded;
	for (FormatHandler *h : formatHandlers)
	{
		if (h->canEncode(format))
		{
			encoder = h;
			break;
		}
	}

	if (encoder != nullptr)
	{
		// Held for the whole encode, so that a setPixel on another thread cannot change the pixels
		// midway.
		thread::Lock lock(mutex);
		encoded = encoder->encode(raw, format);
	}

	if (encoder == nullptr || encoded.data == nullptr)
	{
		const char *name = "unknown";
		getConstant(format, name);
		throw Exception("No suitable image encoder for %s format.", name);
	}

	return filesystem::FileData::adopt(encoded.data, encoded.size, filename);
}

} // magpie
} // image
} // dido
