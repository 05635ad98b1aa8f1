#pragma once

#include "common/Data.h"
#include "common/StringMap.h"
#include "common/assertion.h"
#include "common/RecursiveMutex.h"
#include "common/threads.h"

#include <cstdint>
#include <cstring>

namespace dido
{
namespace filesystem
{
class FileData;
}

namespace image
{

// r, g, b, a in memory order.
struct pixel
{
	uint8_t r, g, b, a;
};

// A width x height block of RGBA8 pixels, rows packed from the top-left,
// with its own recursive lock over the pixel bytes.
class ImageData : public Data
{
public:
	enum EncodedFormat
	{
		ENCODED_TGA,
		ENCODED_PNG,
		ENCODED_MAX_ENUM
	};

	ImageData();
	virtual ~ImageData();

	void *getData() const override;
	size_t getSize() const override;

	// A new FileData of the encoded file, owned by the caller.
	virtual filesystem::FileData *encode(EncodedFormat format, const char *filename) = 0;

	int getWidth() const { return width; }
	int getHeight() const { return height; }

	bool inside(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }

	// Inline, as every getPixel and setPixel from Lua comes through here.
	pixel getPixel(int x, int y) const
	{
		if (!inside(x, y))
			outOfRange("Attempt to get out-of-range pixel!");
		thread::Lock lock(mutex);
		return getPixelUnsafe(x, y);
	}
	void setPixel(int x, int y, pixel p)
	{
		if (!inside(x, y))
			outOfRange("Attempt to set out-of-range pixel!");
		thread::Lock lock(mutex);
		setPixelUnsafe(x, y, p);
	}

	// No lock, and a range test only in debug builds: for callers holding
	// the mutex that have already tested the range.
	pixel getPixelUnsafe(int x, int y) const
	{
		DIDO_ASSERT(inside(x, y), "an unchecked pixel is inside the image");
		pixel p;
		memcpy(&p, data + ((size_t) y * width + x) * 4, sizeof(pixel));
		return p;
	}
	void setPixelUnsafe(int x, int y, pixel p)
	{
		DIDO_ASSERT(inside(x, y), "an unchecked pixel is inside the image");
		memcpy(data + ((size_t) y * width + x) * 4, &p, sizeof(pixel));
	}

	// Copies the sw x sh rectangle at (sx, sy) of src to (dx, dy), clipped to both.
	void paste(ImageData *src, int dx, int dy, int sx, int sy, int sw, int sh);

	thread::Mutex *getMutex() const;

	static bool getConstant(const char *in, EncodedFormat &out);
	static bool getConstant(EncodedFormat in, const char *&out);

	// Whether a width x height block can be held: its pixel count fits in
	// the signed 32 bits every size computation here uses.
	static bool validSize(int width, int height);

protected:
	int width;
	int height;
	uint8_t *data;
	// The engine's own mutex by value, so the checked pixel calls lock it inline.
	mutable thread::RecursiveMutex mutex;

private:
	[[noreturn]] __attribute__((cold, noinline)) static void outOfRange(const char *message);

	static StringMap<EncodedFormat, ENCODED_MAX_ENUM>::Entry encodedFormatEntries[];
	static StringMap<EncodedFormat, ENCODED_MAX_ENUM> encodedFormats;
};

} // image
} // dido
