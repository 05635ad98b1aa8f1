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

namespace
{

// What one call of an inflate hook gave back.
struct Inflated
{
	unsigned code = 0;
	size_t size = 0;
	std::string bytes;

	bool operator==(const Inflated &o) const { return code == o.code && size == o.size && bytes == o.bytes; }
};

using Hook = unsigned (*)(unsigned char **, size_t *, const unsigned char *, size_t, const LodePNGDecompressSettings *);

// The hook called on an image stream as the decoder calls it: the header's
// raw size in the hint, the kit's default settings.
Inflated inflateImage(Hook hook, const std::string &stream, size_t expected)
{
	magpie::InflateHint hint;
	hint.expected = expected;
	hint.streamStart = (const unsigned char *) stream.data();
	hint.streamSize = stream.size();
	hint.firstChunkSize = stream.size();
	LodePNGDecompressSettings settings;
	lodepng_decompress_settings_init(&settings);
	settings.custom_context = &hint;

	unsigned char *out = nullptr;
	Inflated r;
	r.size = SIZE_MAX;
	r.code = hook(&out, &r.size, (const unsigned char *) stream.data(), stream.size(), &settings);
	if (out != nullptr)
		r.bytes.assign((const char *) out, r.size);
	free(out);
	return r;
}

std::ostream &operator<<(std::ostream &o, const Inflated &r)
{
	return o << "code " << r.code << ", size " << r.size << ", " << r.bytes.size() << " bytes";
}

// The image data of a PNG file: its IDAT chunks joined.
std::string imageStream(const std::string &file)
{
	std::string stream;
	size_t pos = 8;
	while (pos + 12 <= file.size())
	{
		size_t length = (uint32_t) (uint8_t) file[pos] << 24 | (uint32_t) (uint8_t) file[pos + 1] << 16
			| (uint32_t) (uint8_t) file[pos + 2] << 8 | (uint8_t) file[pos + 3];
		if (file.compare(pos + 4, 4, "IDAT") == 0)
			stream += file.substr(pos + 8, length);
		pos += 12 + length;
	}
	return stream;
}

std::string zlibStream(const std::string &raw, int level, int strategy)
{
	z_stream zs;
	memset(&zs, 0, sizeof(zs));
	deflateInit2(&zs, level, Z_DEFLATED, 15, 8, strategy);
	std::string out(deflateBound(&zs, (uLong) raw.size()), '\0');
	zs.next_in = (Bytef *) raw.data();
	zs.avail_in = (uInt) raw.size();
	zs.next_out = (Bytef *) &out[0];
	zs.avail_out = (uInt) out.size();
	deflate(&zs, Z_FINISH);
	out.resize(zs.total_out);
	deflateEnd(&zs);
	return out;
}

// Why zlib refuses a stream, in its own words ("" when it does not).
std::string zlibRefusal(const std::string &stream)
{
	z_stream zs;
	memset(&zs, 0, sizeof(zs));
	inflateInit(&zs);
	zs.next_in = (Bytef *) stream.data();
	zs.avail_in = (uInt) stream.size();
	std::string scratch(1 << 16, '\0');
	int status = Z_OK;
	while (status == Z_OK)
	{
		zs.next_out = (Bytef *) &scratch[0];
		zs.avail_out = (uInt) scratch.size();
		status = inflate(&zs, Z_NO_FLUSH);
	}
	std::string why = status == Z_STREAM_END || zs.msg == nullptr ? "" : zs.msg;
	inflateEnd(&zs);
	return why;
}

// Deflate's reserved codes, and code lengths running past the last symbol,
// which libdeflate reads and zlib refuses (see ImageStreamTakesReservedCodesZlibRefuses).
bool refusedForAReservedCode(const std::string &why)
{
	return why == "invalid literal/length code" || why == "invalid distance code"
		|| why == "too many length or distance symbols" || why == "invalid bit length repeat";
}

// The same answer from the hook as from zlib alone, for the stream, its
// damaged copies and sizes the header gets wrong; or else a stream zlib
// refuses only for a reserved code, now taken.
void expectSameAsZlib(const std::string &name, const std::string &stream, size_t expected)
{
	auto same = [&](const std::string &what, const std::string &s, size_t e) {
		Inflated zlib = inflateImage(magpie::zlibInflate, s, e);
		Inflated now = inflateImage(magpie::zlibDecompress, s, e);
		if (now == zlib)
			return;
		std::string why = zlibRefusal(s);
		EXPECT_TRUE(zlib.code == 10000 && now.code == 0 && now.size == e && refusedForAReservedCode(why))
			<< name << ", " << what << ": zlib alone " << zlib << " (" << why << "); now " << now;
	};

	same("as it is", stream, expected);
	for (size_t e : {expected - 1, expected + 1, expected / 2, expected * 2})
		same("expecting " + std::to_string(e) + " bytes", stream, e);
	for (const std::string &extra : {std::string(1, '\0'), std::string("trailing"), stream})
		same("with " + std::to_string(extra.size()) + " bytes after its end", stream + extra, expected);

	// Every cut of a short stream; of a long one, cuts spread over it and
	// each of its last bytes (the final block and the checksum).
	const size_t step = std::max<size_t>(1, stream.size() / 200);
	for (size_t n = 0; n < stream.size(); n += (n + 16 >= stream.size() ? 1 : step))
		same("cut to " + std::to_string(n) + " bytes", stream.substr(0, n), expected);
	for (size_t i = 0; i < stream.size(); i += step)
	{
		std::string flipped = stream;
		flipped[i] ^= (char) (1 << (i % 8));
		same("bit flipped at byte " + std::to_string(i), flipped, expected);
	}
}

} // anonymous

TEST(ImageCodecs, ImageStreamInflatesAsWithZlibAlone)
{
	// The fixtures' own streams.
	int streams = 0;
	for (const auto &row : manifest("pixels.txt"))
	{
		if (row[0].rfind(".png") != row[0].size() - 4)
			continue;
		std::string stream = imageStream(readFile(fixturePath("pixels/" + row[0])));
		Inflated whole = inflateImage(magpie::zlibInflate, stream, SIZE_MAX / 2);
		ASSERT_EQ(whole.code, 0u) << row[0];
		expectSameAsZlib(row[0], stream, whole.bytes.size());
		streams++;
	}
	EXPECT_GE(streams, 30);

	// Scanlines large enough for libdeflate's fast loop, in every kind of
	// block zlib writes: stored, fixed and dynamic codes.
	std::string raw;
	uint32_t x = 1;
	for (int y = 0; y < 256; y++)
	{
		raw += '\0';
		for (int i = 0; i < 256 * 4; i++)
		{
			x = x * 1103515245u + 12345u;
			raw += (char) (y % 64 < 16 ? x >> 24 : (i / 64) * (y / 16));
		}
	}
	const struct
	{
		const char *name;
		int level, strategy;
	} kinds[] = {
		{"stored", 0, Z_DEFAULT_STRATEGY}, {"fixed codes", 6, Z_FIXED}, {"level 1", 1, Z_DEFAULT_STRATEGY},
		{"level 9", 9, Z_DEFAULT_STRATEGY}, {"run lengths", 6, Z_RLE}, {"codes only", 6, Z_HUFFMAN_ONLY},
	};
	for (const auto &k : kinds)
		expectSameAsZlib(k.name, zlibStream(raw, k.level, k.strategy), raw.size());
}

namespace
{

// Deflate's bit order: values from the least significant bit, codes from the most.
struct Bits
{
	std::string bytes;
	int used = 8;

	void put(uint32_t v, int n)
	{
		for (int i = 0; i < n; i++)
		{
			if (used == 8)
				bytes += '\0', used = 0;
			bytes.back() |= (char) (((v >> i) & 1) << used++);
		}
	}
	void code(uint32_t c, int n)
	{
		for (int i = n - 1; i >= 0; i--)
			put(c >> i, 1);
	}
};

std::string zlibWrap(const std::string &deflated, const std::string &raw)
{
	return "\x78\x9c" + deflated + be32((uint32_t) adler32(1, (const Bytef *) raw.data(), (uInt) raw.size()));
}

// One dynamic block holding ten 'A's, declaring lit/len and distance code
// lengths for the given numbers of symbols (every one past 'A', end of block
// and the first distance code of length 0).
std::string dynamicBlock(int litlens, int distances)
{
	Bits b;
	b.put(1, 1), b.put(2, 2), b.put(litlens - 257, 5), b.put(distances - 1, 5), b.put(19 - 4, 4);
	// The code-length code: lengths 0 to 15 in four bits each, so its code for a length is the length.
	static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
	for (int sym : order)
		b.put(sym < 16 ? 4 : 0, 3);
	for (int i = 0; i < litlens + distances; i++)
		b.code(i == 'A' || i == 256 || i == litlens ? 1 : 0, 4);
	for (int i = 0; i < 10; i++)
		b.code(0, 1); // 'A'
	b.code(1, 1); // end of block
	return zlibWrap(b.bytes, std::string(10, 'A'));
}

// The same ten 'A's, no distance codes, the last code length a run of
// zeros going ten past the last symbol.
std::string overrunBlock()
{
	Bits b;
	b.put(1, 1), b.put(2, 2), b.put(0, 5), b.put(0, 5), b.put(18 - 4, 4);
	// The code-length code: 0 as "0", 1 as "10", a run of zeros as "11".
	static const int order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
	for (int sym : order)
		b.put(sym == 0 ? 1 : sym == 1 || sym == 18 ? 2 : 0, 3);
	auto zeros = [&b](int n) { b.code(3, 2), b.put(n - 11, 7); };
	zeros('A'), b.code(2, 2), zeros(138), zeros(256 - 'A' - 1 - 138), b.code(2, 2), zeros(11);
	for (int i = 0; i < 10; i++)
		b.code(0, 1);
	b.code(1, 1);
	return zlibWrap(b.bytes, std::string(10, 'A'));
}

} // anonymous

TEST(ImageCodecs, ImageStreamTakesReservedCodesZlibRefuses)
{
	// libdeflate reads the codes deflate reserves, and a run of code lengths
	// past the last symbol, which zlib refuses: files that no encoder writes,
	// now decoded instead of refused.
	const std::string tenAs(10, 'A');
	EXPECT_EQ(inflateImage(magpie::zlibInflate, dynamicBlock(286, 30), 10).bytes, tenAs);

	// A fixed-code block copying from distance code 30, after 50000 zeros.
	const std::string zeros(50000, '\0');
	Bits stored;
	stored.put(0, 3);
	std::string lengths = std::string{(char) 0x50, (char) 0xc3} + std::string{(char) ~0x50, (char) ~0xc3};
	Bits fixed;
	fixed.put(1, 1), fixed.put(1, 2), fixed.code(1, 7), fixed.code(30, 5), fixed.put(0, 14), fixed.code(0, 7);
	std::string far = zlibWrap(stored.bytes + lengths + zeros + fixed.bytes, zeros + std::string(3, '\0'));

	// A fixed-code block with an 'A', then lit/len code 286 (read as length 258) at distance 1.
	Bits long286;
	long286.put(1, 1), long286.put(1, 2), long286.code(0x30 + 'A', 8), long286.code(0xc0 + 286 - 280, 8);
	long286.code(0, 5), long286.code(0, 7);
	const std::string manyAs(259, 'A');

	const struct
	{
		const char *name;
		std::string stream;
		std::string raw;
		const char *zlibRefusal;
	} cases[] = {
		{"287 lit/len codes", dynamicBlock(287, 30), tenAs, "too many length or distance symbols"},
		{"288 lit/len codes", dynamicBlock(288, 30), tenAs, "too many length or distance symbols"},
		{"31 distance codes", dynamicBlock(286, 31), tenAs, "too many length or distance symbols"},
		{"32 distance codes", dynamicBlock(286, 32), tenAs, "too many length or distance symbols"},
		{"distance code 30", far, zeros + std::string(3, '\0'), "invalid distance code"},
		{"lit/len code 286", zlibWrap(long286.bytes, manyAs), manyAs, "invalid literal/length code"},
		{"code lengths past the last symbol", overrunBlock(), tenAs, "invalid bit length repeat"},
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(inflateImage(magpie::zlibInflate, c.stream, c.raw.size()).code, 10000u) << c.name;
		EXPECT_EQ(zlibRefusal(c.stream), c.zlibRefusal) << c.name;
		Inflated now = inflateImage(magpie::zlibDecompress, c.stream, c.raw.size());
		EXPECT_EQ(now.code, 0u) << c.name;
		EXPECT_TRUE(now.bytes == c.raw) << c.name;
	}
}
