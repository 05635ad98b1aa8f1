// Pixel access, paste clipping and the TGA writer of ImageData.
#include "image_fixture.h"
#include "testing.h"
#include "modules/image/wrap_Image.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <thread>

using namespace dido;
using namespace dido::image;
using namespace image_test;

namespace
{

// The image arrives with one reference; once the StrongRef holds its own, that first one is
// dropped. If newImageData throws, nothing has been created here that needs freeing.
StrongRef<ImageData> newImage(int w, int h)
{
	ImageData *d = module().newImageData(w, h);
	StrongRef<ImageData> ref(d);
	d->release();
	return ref;
}

// Every pixel gets a value of its own, different per image seed.
StrongRef<ImageData> patterned(int w, int h, int seed)
{
	StrongRef<ImageData> d = newImage(w, h);
	// The sums wrap at 256. With seed 100, pixel (2, 1) becomes 102, 103, 100, 3. Blue is the seed
	// alone, so it tells which image a pasted pixel came from.
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
			d->setPixel(x, y, {uint8_t(x + seed), uint8_t(y * 3 + seed), uint8_t(seed), uint8_t(x ^ y)});
	return d;
}

// The result is a copy, so it keeps the old pixels when the image changes later.
std::vector<uint8_t> bytesOf(ImageData *d)
{
	const uint8_t *p = (const uint8_t *) d->getData();
	return std::vector<uint8_t>(p, p + d->getSize());
}

// What paste must do, one pixel at a time: every pixel of the source
// rectangle that lands inside both images, read from the source as it was.
std::vector<uint8_t> referencePaste(ImageData *dst, ImageData *src, int64_t dx, int64_t dy, int64_t sx, int64_t sy,
	int64_t sw, int64_t sh)
{
	// Starting from the destination's own bytes keeps every pixel that the paste does not reach.
	std::vector<uint8_t> out = bytesOf(dst);
	std::vector<uint8_t> from = bytesOf(src);
	// Only the offsets that can land inside both, so huge rectangles stay cheap.
	int64_t i0 = std::max<int64_t>({0, -sx, -dx}), i1 = std::min<int64_t>({sw, src->getWidth() - sx, dst->getWidth() - dx});
	// i and j count from the corner of the rectangle. In the "negative destination" case dy is -1
	// and sh is 4, so j runs from 1 to 3 and source rows 1 to 3 land on rows 0 to 2. The 64-bit
	// type matters: negating INT_MIN would overflow an int.
	int64_t j0 = std::max<int64_t>({0, -sy, -dy}), j1 = std::min<int64_t>({sh, src->getHeight() - sy, dst->getHeight() - dy});
	for (int64_t j = j0; j < j1; j++)
	{
		for (int64_t i = i0; i < i1; i++)
		{
			int64_t fx = sx + i, fy = sy + j, tx = dx + i, ty = dy + j;
			if (fx < 0 || fy < 0 || fx >= src->getWidth() || fy >= src->getHeight())
				continue;
			if (tx < 0 || ty < 0 || tx >= dst->getWidth() || ty >= dst->getHeight())
				continue;
			// Each side uses its own image's width for the row step, as the two images may differ
			// in size.
			memcpy(&out[(ty * dst->getWidth() + tx) * 4], &from[(fy * src->getWidth() + fx) * 4], 4);
		}
	}
	return out;
}

} // anonymous

// As a game makes a picture, saves it as a PNG and loads it back.
TEST(ImageLua, AGameDrawsEncodesAndReloadsAPicture)
{
	LuaState L;
	lua_pushcfunction(L, luaopen_dido_image);
	// The module opener runs as a protected call, so a failure leaves its message on the stack to
	// be printed, and success leaves the module table for the next line.
	ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
	lua_setglobal(L, "image");
	// Pixel (3, 2) should read 3 * 60 = 180 and 2 * 100 = 200. The largest values stay under 256,
	// so nothing is lost when they are stored as bytes. An empty result means that no assert
	// failed.
	EXPECT_EQ(L.run(R"(
		local picture = image.newImageData(4, 3)
		picture:mapPixel(function(x, y) return x * 60, y * 100, 7, 255 end)
		local png = picture:encode("png")
		assert(image.isCompressed(png) == false)
		local back = image.newImageData(png)
		assert(back:getWidth() == 4 and back:getHeight() == 3)
		local r, g, b, a = back:getPixel(3, 2)
		assert(r == 180 and g == 200 and b == 7 and a == 255, r .. " " .. g .. " " .. b .. " " .. a)
	)"), "");
}

TEST(ImageData, NewImageIsTransparentBlackAndSized)
{
	StrongRef<ImageData> d = newImage(5, 3);
	EXPECT_EQ(d->getWidth(), 5);
	EXPECT_EQ(d->getHeight(), 3);
	EXPECT_EQ(d->getSize(), 5u * 3 * 4);
	for (uint8_t b : bytesOf(d.get()))
		ASSERT_EQ(b, 0);
}

TEST(ImageData, PixelAccessRange)
{
	StrongRef<ImageData> d = newImage(4, 3);
	d->setPixel(3, 2, {1, 2, 3, 4});
	pixel p = d->getPixel(3, 2);
	EXPECT_EQ((std::vector<int>{p.r, p.g, p.b, p.a}), (std::vector<int>{1, 2, 3, 4}));
	// Byte order in memory is r, g, b, a at (y * width + x) * 4.
	EXPECT_EQ(bytesOf(d.get())[(2 * 4 + 3) * 4 + 2], 3);

	// These are one step past each edge, then the extremes. In a 4-wide image (4, 0) has the same
	// memory index as (0, 1), so checking the index alone would not catch it; x and y must each be
	// tested.
	const struct
	{
		int x, y;
	} outside[] = {{4, 0}, {-1, 0}, {0, 3}, {0, -1}, {INT_MAX, 0}, {INT_MIN, INT_MIN}};
	for (auto c : outside)
	{
		EXPECT_EQ(thrown([&] { d->getPixel(c.x, c.y); }), "Attempt to get out-of-range pixel!") << c.x << "," << c.y;
		EXPECT_EQ(thrown([&] { d->setPixel(c.x, c.y, {9, 9, 9, 9}); }), "Attempt to set out-of-range pixel!");
	}
	EXPECT_EQ(d->getPixel(3, 2).a, 4); // nothing changed
}

TEST(ImageData, SizesThatCannotBeHeldAreRefused)
{
	// The pixel count is a signed 32-bit product: 65536 x 32768 overflows it.
	EXPECT_EQ(thrown([] { newImage(65536, 32768); }), "Invalid image size.");
	EXPECT_EQ(thrown([] { newImage(-1, 4); }), "Invalid image size.");
	uint8_t px[4] = {};
	// Two rows of INT_MAX pixels overflow the count, and px holds just one pixel, so the refusal
	// must come before any copying. The delete matters only if the call wrongly succeeds.
	EXPECT_EQ(thrown([&] { delete module().newImageData(INT_MAX, 2, px, false); }), "Invalid image size.");
}

TEST(ImageData, AdoptsOrCopiesCallerPixels)
{
	// The buffer must come from new[], because the image takes it over and frees it the same way.
	uint8_t *owned = new uint8_t[8]{1, 2, 3, 4, 5, 6, 7, 8};
	ImageData *a = module().newImageData(2, 1, owned, true);
	EXPECT_EQ(a->getData(), owned);
	a->release(); // frees owned with delete[]

	uint8_t mine[8] = {1, 2, 3, 4, 5, 6, 7, 8};
	ImageData *b = module().newImageData(2, 1, mine, false);
	// With false the pixels are copied, so the stack array stays the caller's and is never freed
	// by the image.
	EXPECT_NE(b->getData(), (void *) mine);
	EXPECT_EQ(b->getPixel(1, 0).r, 5);
	b->release();
}

TEST(ImageData, PasteCases)
{
	// The cases the clipping rules name, then a sweep against the reference.
	const struct
	{
		// In "past the right edge" the destination is 7 x 5 and the paste starts at (5, 3), so
		// only 2 x 2 of the 9 x 9 pixels fit. In "huge" the offsets leave no overlap at all, and
		// the destination must stay as it was.
		const char *name;
		int dx, dy, sx, sy, sw, sh;
	} cases[] = {
		{"inside", 1, 1, 0, 0, 3, 2},
		{"negative destination", -2, -1, 0, 0, 5, 4},
		{"negative source", 0, 0, -2, -3, 5, 5},
		{"past the right edge", 5, 3, 1, 1, 9, 9},
		{"zero width", 0, 0, 0, 0, 0, 3},
		{"clipped to nothing", -6, 0, 0, 0, 6, 3},
		{"source off the end", 0, 0, 6, 0, 2, 2},
		{"negative size", 2, 2, 3, 3, -2, -2},
		{"huge", INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
		{"huge size", 0, 0, 0, 0, INT_MAX, INT_MAX},
		{"huge offsets", INT_MAX, 0, INT_MIN, 0, INT_MAX, 1},
	};
	for (auto c : cases)
	{
		StrongRef<ImageData> dst = patterned(7, 5, 1);
		StrongRef<ImageData> src = patterned(6, 4, 100);
		// The expected bytes have to be worked out before the paste, which overwrites the
		// destination they start from.
		auto expected = referencePaste(dst.get(), src.get(), c.dx, c.dy, c.sx, c.sy, c.sw, c.sh);
		dst->paste(src.get(), c.dx, c.dy, c.sx, c.sy, c.sw, c.sh);
		EXPECT_EQ(bytesOf(dst.get()), expected) << c.name;
	}

	// A fixed seed repeats the same sweep on each run. The offsets reach beyond both images on
	// either side, and the sizes include zero and negative ones.
	std::mt19937 rng(7);
	std::uniform_int_distribution<int> off(-8, 9), size(-3, 10);
	for (int i = 0; i < 2000; i++)
	{
		StrongRef<ImageData> dst = patterned(7, 5, 1);
		StrongRef<ImageData> src = patterned(6, 4, 100);
		// Drawing the numbers in separate declarations fixes their order; as function arguments
		// they could be evaluated in any order.
		int dx = off(rng), dy = off(rng), sx = off(rng), sy = off(rng), sw = size(rng), sh = size(rng);
		auto expected = referencePaste(dst.get(), src.get(), dx, dy, sx, sy, sw, sh);
		dst->paste(src.get(), dx, dy, sx, sy, sw, sh);
		ASSERT_EQ(bytesOf(dst.get()), expected) << dx << " " << dy << " " << sx << " " << sy << " " << sw << " " << sh;
	}
}

TEST(ImageData, PasteWholeImage)
{
	StrongRef<ImageData> dst = patterned(6, 4, 1);
	StrongRef<ImageData> src = patterned(6, 4, 50);
	// The rectangle covers both images exactly, so no old destination pixel may survive.
	dst->paste(src.get(), 0, 0, 0, 0, 6, 4);
	EXPECT_EQ(bytesOf(dst.get()), bytesOf(src.get()));
}

TEST(ImageData, PasteOntoItselfWithOverlap)
{
	// Every direction of overlap must read the source as it was before the copy.
	std::mt19937 rng(11);
	std::uniform_int_distribution<int> off(-3, 9), size(1, 9);
	for (int i = 0; i < 2000; i++)
	{
		StrongRef<ImageData> img = patterned(9, 7, 3);
		// The second image is an identical twin that the paste never touches, so it serves as the
		// source in its original state.
		StrongRef<ImageData> before = patterned(9, 7, 3);
		int dx = off(rng), dy = off(rng), sx = off(rng), sy = off(rng), sw = size(rng), sh = size(rng);
		auto expected = referencePaste(img.get(), before.get(), dx, dy, sx, sy, sw, sh);
		// Source and destination are one object. With sx 0 and dx 1, a plain left-to-right copy
		// would overwrite pixel 1 before reading it and smear pixel 0 along the row.
		img->paste(img.get(), dx, dy, sx, sy, sw, sh);
		ASSERT_EQ(bytesOf(img.get()), expected) << dx << " " << dy << " " << sx << " " << sy << " " << sw << " " << sh;
	}
}

TEST(ImageData, OppositePastesOnTwoThreadsDoNotDeadlock)
{
	StrongRef<ImageData> a = patterned(32, 32, 1);
	StrongRef<ImageData> b = patterned(32, 32, 2);
	// Each thread's source is the other's destination. If paste locked its two images in argument
	// order, each thread could hold one and wait for the other.
	auto run = [](ImageData *to, ImageData *from) {
		for (int i = 0; i < 3000; i++)
			to->paste(from, 1, 1, 0, 0, 16, 16);
	};
	std::thread t1(run, a.get(), b.get());
	std::thread t2(run, b.get(), a.get());
	// A deadlock would show as a join that never returns. The pixels are not compared, since they
	// depend on how the threads interleave.
	t1.join();
	t2.join();
	SUCCEED();
}

TEST(ImageData, EncodesTgaBytes)
{
	StrongRef<ImageData> d = newImage(3, 2);
	d->setPixel(0, 0, {255, 0, 0, 255});
	d->setPixel(2, 1, {1, 2, 3, 4});
	filesystem::FileData *fd = d->encode(ImageData::ENCODED_TGA, "out.tga");
	// The bytes are copied out because the file data is released before they are checked.
	std::string bytes((const char *) fd->getData(), fd->getSize());
	EXPECT_EQ(fd->getFilename(), "out.tga");
	fd->release();

	ASSERT_EQ(bytes.size(), 18u + 3 * 2 * 4);
	// Type 2 is uncompressed true colour. Width 3 and height 2 follow as 16-bit little-endian
	// numbers, then 32 bits per pixel, and 0x20 puts the first row at the top.
	const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 32, 0, 0, 0, 0, 3, 0, 2, 0, 32, 0x20};
	EXPECT_EQ(bytes.substr(0, 18), std::string((const char *) header, 18));
	EXPECT_EQ(bytes.substr(18, 4), std::string("\x00\x00\xff\xff", 4)); // red as B, G, R, A
	EXPECT_EQ(bytes.substr(18 + 5 * 4, 4), std::string("\x03\x02\x01\x04", 4)); // last pixel, top row first
}

TEST(ImageData, TgaRefusesSizesItsHeaderCannotHold)
{
	// The header stores each side in 16 bits, so 65536 is the smallest width that does not fit.
	StrongRef<ImageData> d = newImage(65536, 1);
	EXPECT_EQ(thrown([&] { d->encode(ImageData::ENCODED_TGA, "x.tga")->release(); }),
		"Cannot encode a 65536x1 image as TGA: width and height must be at most 65535.");
}

TEST(ImageData, EncodeThenDecodeKeepsPixels)
{
	// Unequal sides would reveal swapped dimensions. Random bytes fill alpha too, so colours must
	// survive even where a pixel is nearly transparent.
	StrongRef<ImageData> src = newImage(23, 17);
	std::mt19937 rng(3);
	uint8_t *p = (uint8_t *) src->getData();
	for (size_t i = 0; i < src->getSize(); i++)
		p[i] = (uint8_t) rng();

	for (auto format : {ImageData::ENCODED_PNG, ImageData::ENCODED_TGA})
	{
		filesystem::FileData *fd = src->encode(format, "x");
		ImageData *back = module().newImageData(fd);
		// Releasing the file first means that the decoded image has to stand on its own pixels.
		fd->release();
		EXPECT_EQ(back->getWidth(), 23);
		EXPECT_EQ(back->getHeight(), 17);
		EXPECT_EQ(bytesOf(back), bytesOf(src.get())) << format;
		back->release();
	}
}

TEST(ImageData, EncodedFormatNames)
{
	ImageData::EncodedFormat f;
	ASSERT_TRUE(ImageData::getConstant("png", f));
	EXPECT_EQ(f, ImageData::ENCODED_PNG);
	EXPECT_FALSE(ImageData::getConstant("jpg", f));
	const char *name = nullptr;
	ASSERT_TRUE(ImageData::getConstant(ImageData::ENCODED_TGA, name));
	EXPECT_STREQ(name, "tga");
	// The cast makes a value with no encoder. The temporary image lives until the end of the full
	// expression, so it is still there while encode runs.
	EXPECT_EQ(thrown([] { newImage(1, 1)->encode((ImageData::EncodedFormat) 7, "x"); }),
		"No suitable image encoder for unknown format.");
}
