/*
 * Owns the lists of codecs and container parsers and hands them to each image it creates. The
 * pixel images and the compressed images choose a handler themselves, taking the first in the list
 * that accepts, so the order of the pushes below is the order of preference.
 */
#include "Image.h"
#include "ImageData.h"
#include "CompressedImageData.h"
#include "PNGHandler.h"
#include "STBHandler.h"
#include "DDSHandler.h"
#include "PVRHandler.h"
#include "KTXHandler.h"
#include "PKMHandler.h"
#include "ASTCHandler.h"

namespace dido
{
namespace image
{
namespace magpie
{

Image::Image()
{
	formatHandlers.push_back(new PNGHandler());
	formatHandlers.push_back(new STBHandler());

	compressedFormatHandlers.push_back(new DDSHandler());
	compressedFormatHandlers.push_back(new PVRHandler());
	compressedFormatHandlers.push_back(new KTXHandler());
	compressedFormatHandlers.push_back(new PKMHandler());
	compressedFormatHandlers.push_back(new ASTCHandler());
}

Image::~Image()
{
	// Drops the module's own references. An ImageData retains its handlers, so it can still encode
	// and free its pixels after the module is gone.
	for (FormatHandler *h : formatHandlers)
		h->release();
	for (CompressedFormatHandler *h : compressedFormatHandlers)
		h->release();
}

const char *Image::getName() const
{
	return "dido.image.magpie";
}

image::ImageData *Image::newImageData(filesystem::FileData *data)
{
	return new ImageData(formatHandlers, data);
}

image::ImageData *Image::newImageData(int width, int height)
{
	return new ImageData(formatHandlers, width, height);
}

image::ImageData *Image::newImageData(int width, int height, void *data, bool own)
{
	return new ImageData(formatHandlers, width, height, data, own);
}

image::CompressedImageData *Image::newCompressedData(filesystem::FileData *data)
{
	// The list is only used during the constructor; a compressed image keeps no handler.
	return new CompressedImageData(compressedFormatHandlers, data);
}

bool Image::isCompressed(filesystem::FileData *data)
{
	// Runs the same tests that newCompressedData selects by. True means that a parser claims the
	// file, not that parsing it will succeed.
	for (CompressedFormatHandler *h : compressedFormatHandlers)
		if (h->canParse(data))
			return true;
	return false;
}

} // magpie
} // image
} // dido
