// PNG, JPEG, BMP and TGA decoding against fixtures and an independent
// decoder's pixels, the PNG failure paths and the zlib hooks.
#include "image_fixture.h"
#include "largest_allocation.h"
#include "modules/image/magpie/PNGHandler.h"

#include <zlib.h>

#include <chrono>
#include <cstdlib>

using namespace dido;
using namespace dido::image;
using namespace image_test;
using test_memory::LargestAllocation;

namespace
{

std::string be32(uint32_t v)
{
	std::string s(4, '\0');
	for (int i = 0; i < 4; i++)
		s[i] = (char) (v >> (24 - 8 * i));
	return s;
}

std::string chunk(const std::string &type, const std::string &data)
{
	std::string body = type + data;
	return be32((uint32_t) data.size()) + body + be32((uint32_t) crc32(0, (const Bytef *) body.data(), (uInt) body.size()));
}

std::string deflate(const std::string &raw)
{
	uLongf n = compressBound((uLong) raw.size());
	std::string out(n, '\0');
	compress((Bytef *) &out[0], &n, (const Bytef *) raw.data(), (uLong) raw.size());
	out.resize(n);
	return out;
}

std::string deflateAt(const std::string &raw, int level)
{
	uLongf n = compressBound((uLong) raw.size());
	std::string out(n, '\0');
	compress2((Bytef *) &out[0], &n, (const Bytef *) raw.data(), (uLong) raw.size(), level);
	out.resize(n);
	return out;
}

// A PNG with the given header fields and image-data bytes, every CRC right.
std::string png(uint32_t w, uint32_t h, int depth, int colortype, const std::string &idat)
{
	std::string ihdr = be32(w) + be32(h) + std::string{(char) depth, (char) colortype, 0, 0, 0};
	return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) + chunk("IEND", "");
}

std::string decodeError(const std::string &bytes, const std::string &name)
{
	auto fd = fileData(bytes, name);
	return thrown([&] { module().newImageData(fd.get())->release(); });
}

} // anonymous

TEST(ImageCodecs, FixturesDecodeToTheIndependentDecodersPixels)
{
	auto rows = manifest("pixels.txt");
	ASSERT_GE(rows.size(), 40u);
	for (const auto &row : rows)
	{
		const std::string &name = row[0];
		int w = std::stoi(row[1]), h = std::stoi(row[2]), tolerance = std::stoi(row[3]);
		std::string expected = readFile(fixturePath("pixels/" + name.substr(0, name.rfind('.')) + ".rgba"));

		auto fd = fileData(readFile(fixturePath("pixels/" + name)), name);
		ImageData *d = nullptr;
		std::string err = thrown([&] { d = module().newImageData(fd.get()); });
		ASSERT_EQ(err, "") << name;
		EXPECT_EQ(d->getWidth(), w) << name;
		EXPECT_EQ(d->getHeight(), h) << name;
		ASSERT_EQ(d->getSize(), expected.size()) << name;

		const uint8_t *got = (const uint8_t *) d->getData();
		int worst = 0;
		for (size_t i = 0; i < expected.size(); i++)
			worst = std::max(worst, std::abs((int) got[i] - (int) (uint8_t) expected[i]));
		EXPECT_LE(worst, tolerance) << name;
		d->release();
	}
}

TEST(ImageCodecs, OneByOnePngIsFourBytes)
{
	auto fd = fileData(readFile(fixturePath("pixels/png_1x1.png")), "one.png");
	ImageData *d = module().newImageData(fd.get());
	EXPECT_EQ(d->getSize(), 4u);
	pixel p = d->getPixel(0, 0);
	EXPECT_EQ((std::vector<int>{p.r, p.g, p.b, p.a}), (std::vector<int>{10, 20, 30, 40}));
	d->release();
}

TEST(ImageCodecs, PngFailures)
{
	const std::string row = std::string(1, '\0') + "\x10\x20\x30\x40";
	const struct
	{
		const char *name;
		std::string bytes;
		std::string message;
	} cases[] = {
		// The header inspection refuses it, so it falls through to stb_image, which reads no PNG.
		{"zero width", png(0, 1, 8, 6, deflate(row)), "Could not decode file 'zero width' to ImageData: unsupported file format"},
		{"not an image", "plain text, nothing more", "Could not decode file 'not an image' to ImageData: unsupported file format"},
		{"gif", std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + std::string(20, '\0'),
			"Could not decode file 'gif' to ImageData: unsupported file format"},
		// Accepted by the PNG handler, so its message, never a retry with stb_image.
		{"corrupt data", png(1, 1, 8, 6, std::string("\x78\x9c\xff\xff\xff\xff\xff", 7)), "Could not decode PNG image (unknown error code)"},
		{"empty data", png(1, 1, 8, 6, ""), "Could not decode PNG image (unknown error code)"},
		{"one byte of data", png(1, 1, 8, 6, "x"), "Could not decode PNG image (unknown error code)"},
		{"data longer than the image", png(1, 1, 8, 6, deflate(row + row)),
			"Could not decode PNG image (invalid decompressed idat size)"},
		{"data shorter than the image", png(2, 2, 8, 6, deflate(row)),
			"Could not decode PNG image (invalid decompressed idat size)"},
		{"pixel count beyond 32 bits", png(65536, 65536, 8, 0, deflate(row)),
			"Could not decode PNG image (integer overflow due to too many pixels)"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(decodeError(c.bytes, c.name), c.message) << c.name;
}

TEST(ImageCodecs, HugeHeaderWithTinyDataFailsWithoutInflatingToTheHeadersSize)
{
	// 8000 x 8000 grey promises 64 MB of scanlines; the few bytes of data
	// can never fill them, so the decoder must not reserve that much.
	LargestAllocation watch;
	auto start = std::chrono::steady_clock::now();
	EXPECT_EQ(decodeError(png(8000, 8000, 8, 0, deflate(std::string(100, '\0'))), "big.png"),
		"Could not decode PNG image (invalid decompressed idat size)");
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
	if (LargestAllocation::available())
	{
		EXPECT_LT(watch.bytes(), 1u << 20);
	}
}

TEST(ImageCodecs, PixelCountIsCappedBeforeAnyDecoding)
{
	const std::string row = std::string(1, '\0') + "\x10\x20\x30\x40";
	const int cap = magpie::FormatHandler::MAX_PIXELS;
	EXPECT_EQ(cap, 8192 * 8192);
	EXPECT_EQ(decodeError(png(8192, 8193, 8, 0, deflate(row)), "tall.png"),
		"Could not decode PNG image (image too large: 8192x8193 pixels, more than 67108864)");
	EXPECT_EQ(decodeError(png(1u << 27, 1, 8, 0, deflate(row)), "wide.png"),
		"Could not decode PNG image (image too large: 134217728x1 pixels, more than 67108864)");
	// At the cap the header passes, and only the data is wrong.
	EXPECT_EQ(decodeError(png(8192, 8192, 8, 0, deflate(row)), "square.png"),
		"Could not decode PNG image (invalid decompressed idat size)");
}

TEST(ImageCodecs, StbFailureNamesItsReason)
{
	std::string bmp = readFile(fixturePath("pixels/bmp_24bit.bmp"));
	std::string err = decodeError(bmp.substr(0, 60), "short.bmp");
	EXPECT_EQ(err.rfind("Could not decode image with stb_image (", 0), 0u) << err;
	EXPECT_EQ(err.back(), '.');
}

TEST(ImageCodecs, InflateHookGrowsForStreamsOfUnknownSize)
{
	// No hint: the buffer starts at twice the input and grows until it fits.
	std::string raw(100000, 'a');
	std::string z = deflate(raw);
	unsigned char *out = nullptr;
	size_t outsize = 0;
	LodePNGDecompressSettings settings;
	lodepng_decompress_settings_init(&settings);
	ASSERT_EQ(magpie::zlibDecompress(&out, &outsize, (const unsigned char *) z.data(), z.size(), &settings), 0u);
	EXPECT_EQ(std::string((const char *) out, outsize), raw);
	free(out);
}

TEST(ImageCodecs, InflateHookNeverLeavesAFreedBuffer)
{
	// A buffer already in the slot must either stay live or be cleared.
	LodePNGDecompressSettings settings;
	lodepng_decompress_settings_init(&settings);
	const std::string bad("\x78\x9c\xff\xff\xff\xff", 6);
	for (const std::string &in : {bad, std::string("x"), std::string()})
	{
		unsigned char *out = (unsigned char *) malloc(16);
		size_t outsize = 0;
		EXPECT_EQ(magpie::zlibDecompress(&out, &outsize, (const unsigned char *) in.data(), in.size(), &settings), 10000u);
		free(out); // a double free if the hook left its freed buffer here
	}
}

TEST(ImageCodecs, InflateHookStopsAtWhatDeflateCanHold)
{
	// Zeros at zlib's best level come close to deflate's 1032:1, the most
	// any stream can hold: the buffer grows up to that bound for the input's
	// size (plus the byte that tells a longer stream apart) and no further,
	// where doubling alone would have gone on to twice the output.
	std::string raw(4 << 20, '\0');
	std::string z = deflateAt(raw, 9);
	const size_t bound = z.size() * 1032 + 1024;
	ASSERT_GT(bound, raw.size());
	ASSERT_LT(bound, raw.size() + raw.size() / 8);

	unsigned char *out = nullptr;
	size_t outsize = 0;
	LodePNGDecompressSettings settings;
	lodepng_decompress_settings_init(&settings);
	LargestAllocation watch;
	ASSERT_EQ(magpie::zlibDecompress(&out, &outsize, (const unsigned char *) z.data(), z.size(), &settings), 0u);
	size_t largest = watch.bytes();
	EXPECT_TRUE(outsize == raw.size() && memcmp(out, raw.data(), raw.size()) == 0);
	free(out);
	if (LargestAllocation::available())
	{
		EXPECT_GE(largest, raw.size());
		EXPECT_LE(largest, bound + 1);
	}
}

TEST(ImageCodecs, InflateHookHonoursTheKitsOutputCap)
{
	// The kit caps text chunks and colour profiles: the hook stops there, and
	// reports a size past the cap so the kit names that as the reason.
	std::string raw(4 << 20, 'z');
	std::string z = deflateAt(raw, 9);
	const size_t cap = 64 << 10;

	unsigned char *out = nullptr;
	size_t outsize = 0;
	LodePNGDecompressSettings settings;
	lodepng_decompress_settings_init(&settings);
	settings.max_output_size = cap;
	LargestAllocation watch;
	EXPECT_NE(magpie::zlibDecompress(&out, &outsize, (const unsigned char *) z.data(), z.size(), &settings), 0u);
	EXPECT_EQ(out, nullptr);
	EXPECT_GT(outsize, cap);
	if (LargestAllocation::available())
	{
		EXPECT_LE(watch.bytes(), cap + 1);
	}

	// A stream that fits the cap passes.
	settings.max_output_size = raw.size();
	ASSERT_EQ(magpie::zlibDecompress(&out, &outsize, (const unsigned char *) z.data(), z.size(), &settings), 0u);
	EXPECT_EQ(outsize, raw.size());
	free(out);
}

TEST(ImageCodecs, CompressedTextBombStopsAtTheKitsTextCap)
{
	// A 1 x 1 image whose text chunk inflates to 64 MiB: inflating stops at
	// the kit's cap for text (16 MiB) and the file is refused with the kit's reason.
	std::string text = std::string("Comment", 8) + std::string(1, '\0') + deflateAt(std::string(64 << 20, ' '), 9);
	const std::string row = std::string(1, '\0') + "\x10\x20\x30\x40";
	std::string ihdr = be32(1) + be32(1) + std::string{8, 6, 0, 0, 0};
	std::string bomb = std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("zTXt", text)
		+ chunk("IDAT", deflate(row)) + chunk("IEND", "");

	lodepng::State defaults;
	LargestAllocation watch;
	std::string err = decodeError(bomb, "bomb.png");
	EXPECT_EQ(err, "Could not decode PNG image (compressed text unreasonably large)");
	if (LargestAllocation::available())
	{
		EXPECT_LE(watch.bytes(), defaults.decoder.max_text_size + 1);
	}
}

TEST(ImageCodecs, DeflateHookRoundTrips)
{
	std::string raw = "hello hello hello hello";
	unsigned char *out = nullptr;
	size_t outsize = 0;
	LodePNGCompressSettings settings;
	lodepng_compress_settings_init(&settings);
	ASSERT_EQ(magpie::zlibCompress(&out, &outsize, (const unsigned char *) raw.data(), raw.size(), &settings), 0u);
	uLongf n = raw.size();
	std::string back(n, '\0');
	ASSERT_EQ(uncompress((Bytef *) &back[0], &n, out, (uLong) outsize), Z_OK);
	EXPECT_EQ(back, raw);
	free(out);
}
