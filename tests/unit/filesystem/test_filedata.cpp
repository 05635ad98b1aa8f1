/*
 * Checks the in-memory file object, meaning its name, extension, size and decoder names, and the
 * base64 decoder used with it. The decoder is compared with fixed texts and with a small encoder
 * written here, so that round trips cover each remainder of three bytes. A separate test ties the
 * decoder's lookup table to the alphabet.
 */
#include "modules/filesystem/FileData.h"
#include "modules/filesystem/b64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace dido;
using namespace dido::filesystem;

namespace
{

// The decoder returns a new array that the caller owns and sets size to the number of bytes
// written.
std::string decode(const std::string &text)
{
	int size = -1;
	std::unique_ptr<char[]> out(b64_decode(text.data(), (int) text.size(), size));
	return std::string(out.get(), (size_t) size);
}

const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Plain RFC 4648 encoding with padding, to feed the decoder.
std::string encode(const std::string &bytes)
{
	std::string out;
	size_t i = 0;
	for (; i + 2 < bytes.size(); i += 3)
	{
		// Three bytes make 24 bits, cut into four groups of six: "ABC" gives 16, 20, 9, 3, which
		// is QUJD. The unsigned casts stop bytes from 0x80 up from spreading their sign bit over
		// the others.
		unsigned v = (unsigned char) bytes[i] << 16 | (unsigned char) bytes[i + 1] << 8 | (unsigned char) bytes[i + 2];
		for (int s = 18; s >= 0; s -= 6)
			out += ALPHABET[(v >> s) & 63];
	}
	// One leftover byte needs two characters and two '=', two bytes need three and one: "A"
	// becomes QQ== and "AB" becomes QUI=.
	if (bytes.size() - i == 1)
	{
		unsigned v = (unsigned char) bytes[i] << 16;
		out += ALPHABET[(v >> 18) & 63];
		out += ALPHABET[(v >> 12) & 63];
		out += "==";
	}
	else if (bytes.size() - i == 2)
	{
		unsigned v = (unsigned char) bytes[i] << 16 | (unsigned char) bytes[i + 1] << 8;
		out += ALPHABET[(v >> 18) & 63];
		out += ALPHABET[(v >> 12) & 63];
		out += ALPHABET[(v >> 6) & 63];
		out += "=";
	}
	return out;
}

} // anonymous

TEST(FileData, NameAndExtension)
{
	struct Case
	{
		const char *name;
		const char *extension;
	};
	const Case cases[] = {
		{"archive.tar.gz", "gz"},
		{"noext", ""},
		{".hidden", "hidden"},
		{"trailing.", ""},
		{"levels.v2/map", "v2/map"},
		{"", ""},
	};

	for (const Case &c : cases)
	{
		FileData *fd = new FileData(4, c.name);
		EXPECT_EQ(fd->getFilename(), c.name);
		EXPECT_EQ(fd->getExtension(), c.extension) << c.name;
		EXPECT_EQ(fd->getSize(), 4u);
		fd->release();
	}
}

TEST(FileData, EmptyHasABuffer)
{
	FileData *fd = new FileData(0, "empty.txt");
	// A size of 0 still has to give a usable pointer.
	EXPECT_NE(fd->getData(), nullptr);
	EXPECT_EQ(fd->getSize(), 0u);
	fd->release();
}

TEST(FileData, DecoderNames)
{
	FileData::Decoder d;
	ASSERT_TRUE(FileData::getConstant("file", d));
	EXPECT_EQ(d, FileData::DECODER_FILE);
	ASSERT_TRUE(FileData::getConstant("base64", d));
	EXPECT_EQ(d, FileData::DECODER_BASE64);
	EXPECT_FALSE(FileData::getConstant("hex", d));

	const char *name = nullptr;
	ASSERT_TRUE(FileData::getConstant(FileData::DECODER_BASE64, name));
	EXPECT_STREQ(name, "base64");
	EXPECT_FALSE(FileData::getConstant(FileData::DECODER_MAX_ENUM, name));
}

TEST(Base64, TableIsTheRfcAlphabet)
{
	// The table runs from '+' to 'z' and stores each character's value plus 62, so 'A' gives 62
	// and '/' gives 125. The '$' for characters outside the alphabet is 36, below that range, so
	// it cannot be mistaken for a value.
	for (int c = 43; c <= 122; c++)
	{
		const char *at = strchr(ALPHABET, c);
		if (at != nullptr)
			EXPECT_EQ(cd64[c - 43] - 62, at - ALPHABET) << (char) c;
		else
			EXPECT_EQ(cd64[c - 43], '$') << (char) c;
	}
}

TEST(Base64, Decodes)
{
	struct Case
	{
		const char *text;
		std::string bytes;
	};
	// Characters outside the alphabet are skipped, and padding is optional. A single leftover
	// character holds just six bits, too few for a byte, so "Q" decodes to nothing.
	const Case cases[] = {
		{"QUJD", "ABC"},
		{"QUI=", "AB"},
		{"QQ", "A"},
		{"Q", ""},
		{"QU JD", "ABC"},
		{"QU\r\nJD\t", "ABC"},
		{"", ""},
		{"aGk=", "hi"},
		{"////", "\xff\xff\xff"},
		{"~QUJD~", "ABC"},
	};

	for (const Case &c : cases)
		EXPECT_EQ(decode(c.text), c.bytes) << c.text;

	// The '=' are skipped: the groups are QQQU and JD.
	EXPECT_EQ(decode("QQ==QUJD").size(), 4u);
}

TEST(Base64, RoundTripsEveryLength)
{
	std::string bytes;
	for (int i = 0; i < 200; i++)
		bytes += (char) (i * 37 + 11);

	for (size_t n = 0; n <= bytes.size(); n++)
	{
		std::string part = bytes.substr(0, n);
		EXPECT_EQ(decode(encode(part)), part) << n;
	}
}

TEST(Base64, TruncatedTextStaysInItsBuffer)
{
	// Every prefix of an unpadded text: the sanitizer checks the writes.
	std::string text = "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo";
	for (size_t n = 0; n <= text.size(); n++)
	{
		std::string got = decode(text.substr(0, n));
		// Each full group gives 3 bytes and a tail of 2 or 3 characters gives 1 or 2. The whole 35
		// characters give 8 * 3 + 2 = 26; a tail of one adds none, so 5 characters give 3.
		EXPECT_EQ(got.size(), n / 4 * 3 + (n % 4 == 0 ? 0 : n % 4 - 1)) << n;
	}
}
