#include "ImageData.h"
#include "common/Exception.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace dido
{
namespace image
{

ImageData::ImageData()
	: width(0)
	, height(0)
	, data(nullptr)
{
}

ImageData::~ImageData()
{
}

void *ImageData::getData() const
{
	return data;
}

size_t ImageData::getSize() const
{
	return (size_t) (width * height) * 4;
}

bool ImageData::validSize(int w, int h)
{
	return w >= 0 && h >= 0 && (int64_t) w * (int64_t) h <= INT_MAX;
}

void ImageData::outOfRange(const char *message)
{
	throw Exception("%s", message);
}

void ImageData::paste(ImageData *src, int dxIn, int dyIn, int sxIn, int syIn, int swIn, int shIn)
{
	// Both locks in address order, so two threads pasting between the same
	// two objects in opposite directions cannot deadlock.
	thread::Mutex *first = getMutex();
	thread::Mutex *second = src->getMutex();
	if (src < this)
		std::swap(first, second);
	thread::Lock lockFirst(first);
	thread::EmptyLock lockSecond;
	if (second != first)
		lockSecond.setLock(second);

	// 64-bit so the clipping sums cannot overflow for any int arguments.
	int64_t dx = dxIn, dy = dyIn, sx = sxIn, sy = syIn, sw = swIn, sh = shIn;
	const int64_t srcW = src->getWidth(), srcH = src->getHeight();
	const int64_t dstW = getWidth(), dstH = getHeight();

	if (sx >= srcW || sx + sw < 0 || sy >= srcH || sy + sh < 0
		|| dx >= dstW || dx + sw < 0 || dy >= dstH || dy + sh < 0)
		return;

	if (dx < 0)
	{
		sw += dx;
		sx -= dx;
		dx = 0;
	}
	if (dy < 0)
	{
		sh += dy;
		sy -= dy;
		dy = 0;
	}
	if (sx < 0)
	{
		sw += sx;
		dx -= sx;
		sx = 0;
	}
	if (sy < 0)
	{
		sh += sy;
		dy -= sy;
		sy = 0;
	}

	if (dx + sw > dstW)
		sw = dstW - dx;
	if (dy + sh > dstH)
		sh = dstH - dy;
	if (sx + sw > srcW)
		sw = srcW - sx;
	if (sy + sh > srcH)
		sh = srcH - sy;

	uint8_t *dst = data;
	const uint8_t *from = (const uint8_t *) src->getData();

	if (sw == dstW && dstW == srcW && sh == dstH && dstH == srcH)
	{
		// memmove: an object pasted onto itself is its own source.
		memmove(dst, from, (size_t) (srcW * srcH) * 4);
		return;
	}

	if (sw < 1 || sh < 1)
		return;

	const size_t rowBytes = (size_t) sw * 4;
	auto copyRow = [&](int64_t i)
	{
		const uint8_t *s = from + ((sy + i) * srcW + sx) * 4;
		uint8_t *d = dst + ((dy + i) * dstW + dx) * 4;
		memmove(d, s, rowBytes);
	};

	// Pasting onto itself with the target lower down: copy the bottom row
	// first, so no source row is overwritten before it is read.
	if (src == this && dy > sy)
	{
		for (int64_t i = sh - 1; i >= 0; i--)
			copyRow(i);
	}
	else
	{
		for (int64_t i = 0; i < sh; i++)
			copyRow(i);
	}
}

thread::Mutex *ImageData::getMutex() const
{
	return &mutex;
}

StringMap<ImageData::EncodedFormat, ImageData::ENCODED_MAX_ENUM>::Entry ImageData::encodedFormatEntries[] =
{
	{"tga", ENCODED_TGA},
	{"png", ENCODED_PNG},
};

StringMap<ImageData::EncodedFormat, ImageData::ENCODED_MAX_ENUM> ImageData::encodedFormats(ImageData::encodedFormatEntries);

bool ImageData::getConstant(const char *in, EncodedFormat &out)
{
	return encodedFormats.find(in, out);
}

bool ImageData::getConstant(EncodedFormat in, const char *&out)
{
	return encodedFormats.find(in, out);
}

} // image
} // dido
