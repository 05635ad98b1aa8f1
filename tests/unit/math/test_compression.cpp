/*
 * Checks the LZ4, zlib and gzip compressors through their raw interface and through Math, which
 * wraps the result in a CompressedData. sample() makes repeatable input; compressRaw and
 * decompressRaw turn the owned char arrays into strings, so tests can compare, cut and damage the
 * bytes. The tests cover byte layouts, level mapping, round trips, buffer growth and the message
 * for each kind of refusal. A size passed to decompress is both input and output: it carries the
 * expected size in, with 0 for unknown, and the real size out.
 */
#include "modules/math/MathModule.h"
#include "modules/math/CompressedData.h"
#include "modules/math/Compressor.h"
#include "common/Exception.h"
#include "testing.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <string>

using dido::math::CompressedData;
using dido::math::Compressor;
using dido::math::Math;

namespace
{

// The fixed start value makes the bytes the same on each run. For size 5000, blocks 0, 2 and 4 of
// 1024 bytes repeat the ten-character text and blocks 1 and 3 are noise, which leaves the
// compressors something to find and something they cannot shrink.
std::string sample(size_t size)
{
	std::string s;
	s.reserve(size);
	uint32_t x = 12345;
	for (size_t i = 0; i < size; i++)
	{
		// Advances in the text runs too, so a noise byte depends only on its position. The top
		// byte is used because the low bits of such a generator repeat after short periods.
		x = x * 1103515245u + 12345u;
		// Half text-like runs, half noise.
		s.push_back((i / 1024) % 2 ? (char) (x >> 24) : "dido math "[i % 10]);
	}
	return s;
}

std::string compressRaw(Compressor::Format format, const std::string &in, int level)
{
	Compressor *c = Compressor::getCompressor(format);
	size_t size = 0;
	// The compressor returns an array made with new[], hence unique_ptr<char[]>. The string needs
	// the explicit size, as compressed bytes may contain zeros.
	std::unique_ptr<char[]> out(c->compress(format, in.data(), in.size(), level, size));
	return std::string(out.get(), size);
}

std::string decompressRaw(Compressor::Format format, const std::string &in, size_t expected = 0)
{
	Compressor *c = Compressor::getCompressor(format);
	// Going in, this is the caller's guess at the result size; the call overwrites it with the
	// true one.
	size_t size = expected;
	std::unique_ptr<char[]> out(c->decompress(format, in.data(), in.size(), size));
	return std::string(out.get(), size);
}

const char *ZLIB_FAIL = "Could not decompress zlib/gzip-compressed data.";
const char *LZ4_FAIL = "Could not decompress LZ4-compressed data.";

} // anonymous

TEST(Compression, FormatNames)
{
	const char *name = nullptr;
	ASSERT_TRUE(Compressor::getConstant(Compressor::FORMAT_GZIP, name));
	EXPECT_STREQ(name, "gzip");
	Compressor::Format f;
	ASSERT_TRUE(Compressor::getConstant("zlib", f));
	EXPECT_EQ(f, Compressor::FORMAT_ZLIB);
	EXPECT_FALSE(Compressor::getConstant("zip", f));
	EXPECT_FALSE(Compressor::getConstant((Compressor::Format) 3, name));
	// An unknown format yields a null compressor here, whereas Math::compress reports it as an
	// exception.
	EXPECT_EQ(Compressor::getCompressor((Compressor::Format) 7), nullptr);
	EXPECT_EQ(thrown([] { delete Math::instance.compress((Compressor::Format) 7, "", 0, -1); }), "Invalid compression format.");
}

TEST(Compression, LayoutsOfTheThreeFormats)
{
	std::string text = sample(5000);

	std::string lz4 = compressRaw(Compressor::FORMAT_LZ4, text, -1);
	// Four header bytes and at least one byte of block. This must hold before the bytes are
	// indexed below.
	ASSERT_GE(lz4.size(), 5u);
	// The header is the uncompressed size, lowest byte first: 5000 is 0x1388, so 0x88, 0x13, 0, 0.
	EXPECT_EQ((unsigned char) lz4[0], 5000 & 0xFF);
	EXPECT_EQ((unsigned char) lz4[1], 5000 >> 8);
	EXPECT_EQ(lz4[2], 0);
	EXPECT_EQ(lz4[3], 0);

	std::string z = compressRaw(Compressor::FORMAT_ZLIB, text, 6);
	EXPECT_EQ((unsigned char) z[0], 0x78);
	// The first two bytes of a zlib stream, read as a big-endian number, must be a multiple of 31.
	EXPECT_EQ(((unsigned char) z[0] * 256 + (unsigned char) z[1]) % 31, 0);

	std::string gz = compressRaw(Compressor::FORMAT_GZIP, text, 6);
	EXPECT_EQ((unsigned char) gz[0], 0x1f);
	EXPECT_EQ((unsigned char) gz[1], 0x8b);
	EXPECT_EQ(gz[2], 8);

	// What zlib itself makes of them.
	std::string back(text.size(), '\0');
	// Holds the buffer's capacity going in and the number of bytes written coming out.
	uLongf len = (uLongf) back.size();
	ASSERT_EQ(uncompress((Bytef *) &back[0], &len, (const Bytef *) z.data(), (uLong) z.size()), Z_OK);
	EXPECT_EQ(back, text);

	// The empty string: a zero header and the one-byte block of no input.
	EXPECT_EQ(compressRaw(Compressor::FORMAT_LZ4, "", -1), std::string("\0\0\0\0\0", 5));
	EXPECT_EQ(decompressRaw(Compressor::FORMAT_LZ4, std::string("\0\0\0\0\0", 5)), "");
}

TEST(Compression, LevelsMapAsDocumented)
{
	std::string text = sample(100000);
	for (int level = 0; level <= 8; level++)
		EXPECT_EQ(compressRaw(Compressor::FORMAT_LZ4, text, level), compressRaw(Compressor::FORMAT_LZ4, text, -1)) << level;
	// Level 9 is where LZ4 switches to its stronger mode, and levels above it change nothing more.
	// Below 9, and for -1, the output is identical.
	EXPECT_EQ(compressRaw(Compressor::FORMAT_LZ4, text, 9), compressRaw(Compressor::FORMAT_LZ4, text, 12));
	EXPECT_NE(compressRaw(Compressor::FORMAT_LZ4, text, 9), compressRaw(Compressor::FORMAT_LZ4, text, 8));

	// Levels above 9 are capped at 9 and negative ones mean zlib's default, 6. The last check
	// shows that the level does reach zlib.
	EXPECT_EQ(compressRaw(Compressor::FORMAT_ZLIB, text, 20), compressRaw(Compressor::FORMAT_ZLIB, text, 9));
	EXPECT_EQ(compressRaw(Compressor::FORMAT_ZLIB, text, -5), compressRaw(Compressor::FORMAT_ZLIB, text, 6));
	EXPECT_NE(compressRaw(Compressor::FORMAT_ZLIB, text, 1), compressRaw(Compressor::FORMAT_ZLIB, text, 9));
}

TEST(Compression, CompressedDataCarriesFormatAndSize)
{
	std::string text = sample(70000);
	for (Compressor::Format f : {Compressor::FORMAT_LZ4, Compressor::FORMAT_ZLIB, Compressor::FORMAT_GZIP})
	{
		CompressedData *cd = Math::instance.compress(f, text.data(), text.size(), -1);
		EXPECT_EQ(cd->getFormat(), f);
		EXPECT_EQ(cd->getDecompressedSize(), text.size());
		EXPECT_LT(cd->getSize(), text.size());

		size_t size = 0;
		std::unique_ptr<char[]> out(Math::instance.decompress(cd, size));
		EXPECT_EQ(std::string(out.get(), size), text);

		// A copy made without adopting the bytes reads the same.
		CompressedData copy(f, (char *) cd->getData(), cd->getSize(), cd->getDecompressedSize(), false);
		// With false as the last argument the constructor duplicates the bytes, so the copy has
		// its own buffer and may outlive cd, which is released before copy goes out of scope.
		EXPECT_NE(copy.getData(), cd->getData());
		// Cleared so that the second call cannot appear right on the size left by the first.
		size = 0;
		std::unique_ptr<char[]> again(Math::instance.decompress(&copy, size));
		EXPECT_EQ(std::string(again.get(), size), text);
		cd->release();
	}
}

TEST(Compression, ZlibGrowsItsBufferForHighRatios)
{
	std::string zeros(1 << 20, '\0');
	std::string z = compressRaw(Compressor::FORMAT_ZLIB, zeros, 9);
	// Confirms the premise: 1 MiB packs into at most 10485 bytes, so a buffer guessed from a
	// modest multiple of the input is too small and must grow.
	ASSERT_LT(z.size() * 100, zeros.size());
	EXPECT_EQ(decompressRaw(Compressor::FORMAT_ZLIB, z), zeros);
	// A wrong expected size only costs retries.
	EXPECT_EQ(decompressRaw(Compressor::FORMAT_ZLIB, z, 3), zeros);
}

TEST(Compression, HeaderDetectionAcceptsEitherWrapper)
{
	std::string text = sample(3000);
	// On decompression the format only selects the compressor; the stream's own header decides
	// between zlib and gzip.
	EXPECT_EQ(decompressRaw(Compressor::FORMAT_ZLIB, compressRaw(Compressor::FORMAT_GZIP, text, -1)), text);
	EXPECT_EQ(decompressRaw(Compressor::FORMAT_GZIP, compressRaw(Compressor::FORMAT_ZLIB, text, -1)), text);
}

TEST(Compression, MalformedInputsGiveTheirMessages)
{
	std::string text = sample(20000);
	std::string lz4 = compressRaw(Compressor::FORMAT_LZ4, text, -1);
	std::string z = compressRaw(Compressor::FORMAT_ZLIB, text, -1);
	std::string gz = compressRaw(Compressor::FORMAT_GZIP, text, -1);

	struct Case
	{
		const char *name;
		Compressor::Format format;
		std::string bytes;
		const char *message;
	};
	std::string badsum = z;
	// The last byte belongs to the checksum, so the data still unpacks in full and only the final
	// comparison can fail. XOR with a nonzero value is certain to change it.
	badsum[badsum.size() - 1] ^= 0x55;
	std::string hugeheader = lz4;
	// Byte 3 is the top of the size: 20000, or 0x00004E20, becomes 0x7F004E20. That still fits a
	// signed 32-bit int but exceeds LZ4's largest input, 0x7E000000.
	hugeheader[3] = 0x7f;

	const Case cases[] = {
		{"lz4 as zlib", Compressor::FORMAT_ZLIB, lz4, ZLIB_FAIL},
		{"empty zlib", Compressor::FORMAT_ZLIB, "", ZLIB_FAIL},
		{"truncated zlib", Compressor::FORMAT_ZLIB, z.substr(0, z.size() / 2), ZLIB_FAIL},
		{"truncated gzip", Compressor::FORMAT_GZIP, gz.substr(0, gz.size() - 3), ZLIB_FAIL},
		{"bad checksum", Compressor::FORMAT_ZLIB, badsum, ZLIB_FAIL},
		{"text as gzip", Compressor::FORMAT_GZIP, "hello, this is not gzip", ZLIB_FAIL},
		{"short lz4", Compressor::FORMAT_LZ4, "abc", "Invalid LZ4-compressed data size."},
		{"empty lz4", Compressor::FORMAT_LZ4, "", "Invalid LZ4-compressed data size."},
		{"header only", Compressor::FORMAT_LZ4, std::string("\0\0\0\0", 4), LZ4_FAIL},
		{"cut lz4 block", Compressor::FORMAT_LZ4, lz4.substr(0, lz4.size() / 2), LZ4_FAIL},
		{"lz4 header beyond any block", Compressor::FORMAT_LZ4, hugeheader, LZ4_FAIL},
		{"lz4 header above 2 GiB", Compressor::FORMAT_LZ4, std::string("\xff\xff\xff\xff\x00", 5), LZ4_FAIL},
		{"zlib as lz4", Compressor::FORMAT_LZ4, z, LZ4_FAIL},
	};
	// Below four bytes an LZ4 input lacks its header and gets the size message; from four on, the
	// header is read and a bad block gets the general one. Dropping three bytes from gzip cuts
	// only its trailer.
	for (const Case &c : cases)
		EXPECT_EQ(thrown([&] { decompressRaw(c.format, c.bytes); }), c.message) << c.name;

	// The wrong compressor for a format says so.
	size_t size = 0;
	Compressor *lz = Compressor::getCompressor(Compressor::FORMAT_LZ4);
	Compressor *zl = Compressor::getCompressor(Compressor::FORMAT_ZLIB);
	EXPECT_EQ(thrown([&] { delete[] lz->compress(Compressor::FORMAT_ZLIB, "a", 1, -1, size); }), "Invalid format (expecting LZ4)");
	EXPECT_EQ(thrown([&] { delete[] lz->decompress(Compressor::FORMAT_GZIP, "aaaaa", 5, size); }), "Invalid format (expecting LZ4)");
	EXPECT_EQ(thrown([&] { delete[] zl->compress(Compressor::FORMAT_LZ4, "a", 1, -1, size); }), "Invalid format (expecting zlib or gzip)");
	EXPECT_EQ(thrown([&] { delete[] zl->decompress(Compressor::FORMAT_LZ4, "a", 1, size); }), "Invalid format (expecting zlib or gzip)");

	// A known size the block does not fill is malformed too.
	size = text.size() + 1;
	std::string wrongsize = lz4;
	// Raises the header from 20000 to 20001 (0x20 to 0x21, no carry) to match the size passed in.
	// Both now agree, so only the block's actual output of 20000 bytes gives it away.
	wrongsize[0] = (char) ((unsigned char) wrongsize[0] + 1);
	EXPECT_EQ(thrown([&] { delete[] lz->decompress(Compressor::FORMAT_LZ4, wrongsize.data(), wrongsize.size(), size); }), LZ4_FAIL);
}

// Sizes zlib's 32-bit counters cannot hold are refused before any byte is read,
// so a small buffer stands in for the huge one.
TEST(Compression, ZlibRefusesFourGigabytes)
{
	// Needs a 64-bit size_t. Cut to 32 bits this is 0, and FOUR_GIB + 5 is 5, so a check made
	// after narrowing would let these through.
	const size_t FOUR_GIB = size_t(1) << 32;
	char small[16] = {};
	size_t size = 0;
	Compressor *zl = Compressor::getCompressor(Compressor::FORMAT_ZLIB);
	Compressor *lz = Compressor::getCompressor(Compressor::FORMAT_LZ4);

	EXPECT_EQ(thrown([&] { delete[] zl->compress(Compressor::FORMAT_ZLIB, small, FOUR_GIB, -1, size); }), "Data is too large for zlib compressor.");
	// This size still fits 32 bits, so the limit on input lies below the counter's maximum.
	EXPECT_EQ(thrown([&] { delete[] zl->compress(Compressor::FORMAT_GZIP, small, FOUR_GIB - 1, -1, size); }), "Data is too large for zlib compressor.");
	EXPECT_EQ(thrown([&] { delete[] zl->decompress(Compressor::FORMAT_ZLIB, small, FOUR_GIB + 5, size); }), "Data is too large for zlib decompressor.");

	std::string z = compressRaw(Compressor::FORMAT_ZLIB, "abc", -1);
	// The stream itself is valid and 0 means an unknown size, so narrowing would decode "abc" here
	// and no error would show.
	size = FOUR_GIB;
	EXPECT_EQ(thrown([&] { delete[] zl->decompress(Compressor::FORMAT_ZLIB, z.data(), z.size(), size); }), "Decompressed data is too large for zlib decompressor.");

	// One byte more than LZ4 accepts in a single block.
	EXPECT_EQ(thrown([&] { delete[] lz->compress(Compressor::FORMAT_LZ4, small, 0x7E000001, -1, size); }), "Data is too large for LZ4 compressor.");
}
