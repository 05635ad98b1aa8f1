// The RIFF WAVE reader over hand-built files: chunk walking, sizes that lie,
// headers it refuses, and reads that split samples.
#include "modules/sound/lullaby/WaveReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using dido::sound::lullaby::WaveReader;

namespace
{

struct Memory
{
	std::string bytes;
	uint64_t at = 0;
};

WaveReader::IO io(Memory &m)
{
	return {
		&m,
		[](void *u, void *dst, size_t n) -> size_t {
			auto *m = (Memory *) u;
			size_t k = std::min<uint64_t>(n, m->bytes.size() - m->at);
			memcpy(dst, m->bytes.data() + m->at, k);
			m->at += k;
			return k;
		},
		[](void *u, uint64_t off) { auto *m = (Memory *) u; m->at = std::min<uint64_t>(off, m->bytes.size()); return true; },
		[](void *u) { return ((Memory *) u)->at; },
		[](void *u) { return (uint64_t) ((Memory *) u)->bytes.size(); },
	};
}

std::string u16(uint32_t v) { return std::string{(char) v, (char) (v >> 8)}; }
std::string u32(uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }

std::string chunk(const std::string &id, const std::string &body, int64_t size = -1)
{
	std::string c = id + u32(size < 0 ? (uint32_t) body.size() : (uint32_t) size) + body;
	if (body.size() % 2)
		c += '\0';
	return c;
}

std::string fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int blockAlign = -1)
{
	uint16_t block = blockAlign < 0 ? (uint16_t) (channels * bits / 8) : (uint16_t) blockAlign;
	return u16(tag) + u16(channels) + u32(rate) + u32(rate * block) + u16(block) + u16(bits);
}

std::string extensible(uint16_t subformat, uint16_t channels, uint16_t bits, const char *tail = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71")
{
	return fmt(0xFFFE, channels, 8000, bits) + u16(22) + u16(bits) + u32(0) + u16(subformat) + std::string(tail, 14);
}

std::string riff(const std::string &chunks)
{
	return "RIFF" + u32((uint32_t) chunks.size() + 4) + "WAVE" + chunks;
}

// Four 16-bit mono samples.
const std::string SAMPLES = u16(0x0102) + u16(0x7FFF) + u16(0x8001) + u16(0);

} // anonymous

TEST(WaveReader, ChunkWalkAndSizes)
{
	struct Case
	{
		const char *name;
		std::string file;
		bool opens;
		uint64_t length;
	};
	const Case cases[] = {
		{"plain", riff(chunk("fmt ", fmt(1, 1, 8000, 16)) + chunk("data", SAMPLES)), true, 4},
		{"odd chunk padded before fmt", riff(chunk("LIST", "abc") + chunk("fmt ", fmt(1, 1, 8000, 16)) + chunk("data", SAMPLES)), true, 4},
		{"longer fmt", riff(chunk("fmt ", fmt(1, 1, 8000, 16) + u16(0)) + chunk("fact", u32(4)) + chunk("data", SAMPLES)), true, 4},
		{"data longer than the file", riff(chunk("fmt ", fmt(1, 1, 8000, 16)) + "data" + u32(1000) + SAMPLES), true, 4},
		{"unfinished writer's sizes", "RIFF" + u32(0xFFFFFFFF) + "WAVE" + chunk("fmt ", fmt(1, 1, 8000, 16)) + "data" + u32(0xFFFFFFFF) + SAMPLES + "\x01", true, 4},
		{"half a frame left over", riff(chunk("fmt ", fmt(1, 2, 8000, 16)) + chunk("data", SAMPLES + "\x01\x02")), true, 2},
		{"empty data", riff(chunk("fmt ", fmt(1, 1, 8000, 16)) + chunk("data", "")), true, 0},
		{"extensible float", riff(chunk("fmt ", extensible(3, 1, 32)) + chunk("data", u32(0x3F000000))), true, 1},
		{"no data", riff(chunk("fmt ", fmt(1, 1, 8000, 16))), false, 0},
		{"no fmt", riff(chunk("data", SAMPLES)), false, 0},
		{"data before fmt with a huge size", riff("data" + u32(0xFFFFFFF0) + SAMPLES + chunk("fmt ", fmt(1, 1, 8000, 16))), false, 0},
		{"chunk size past the end", riff("LIST" + u32(0xFFFFFFFF) + chunk("fmt ", fmt(1, 1, 8000, 16)) + chunk("data", SAMPLES)), false, 0},
		{"fmt too short", riff(chunk("fmt ", fmt(1, 1, 8000, 16).substr(0, 14)) + chunk("data", SAMPLES)), false, 0},
		{"fmt cut by the end", riff("fmt " + u32(16) + fmt(1, 1, 8000, 16).substr(0, 10)), false, 0},
		{"block size that lies", riff(chunk("fmt ", fmt(1, 1, 8000, 16, 3)) + chunk("data", SAMPLES)), false, 0},
		{"no channels", riff(chunk("fmt ", fmt(1, 0, 8000, 16)) + chunk("data", SAMPLES)), false, 0},
		{"rate 0", riff(chunk("fmt ", fmt(1, 1, 0, 16)) + chunk("data", SAMPLES)), false, 0},
		{"12-bit", riff(chunk("fmt ", fmt(1, 1, 8000, 12, 2)) + chunk("data", SAMPLES)), false, 0},
		{"ADPCM", riff(chunk("fmt ", fmt(2, 1, 8000, 16)) + chunk("data", SAMPLES)), false, 0},
		{"64-bit integers", riff(chunk("fmt ", fmt(1, 1, 8000, 64)) + chunk("data", SAMPLES + SAMPLES)), false, 0},
		{"extensible with a foreign sub-format", riff(chunk("fmt ", extensible(1, 1, 16, "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x72")) + chunk("data", SAMPLES)), false, 0},
		{"extensible too short", riff(chunk("fmt ", extensible(1, 1, 16).substr(0, 24)) + chunk("data", SAMPLES)), false, 0},
		{"big-endian RIFX", "RIFX" + riff(chunk("fmt ", fmt(1, 1, 8000, 16)) + chunk("data", SAMPLES)).substr(4), false, 0},
		{"not WAVE", "RIFF" + u32(4) + "AVI ", false, 0},
		{"header only", "RIFF" + u32(4), false, 0},
		{"empty", "", false, 0},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		Memory m{c.file};
		WaveReader r(io(m));
		ASSERT_EQ(r.open(), c.opens);
		if (c.opens)
		{
			EXPECT_EQ(r.getInfo().length, c.length);
			std::vector<char> all(1 << 12);
			size_t n = all.size();
			ASSERT_TRUE(r.read(all.data(), n));
			EXPECT_EQ(n, c.length * r.getInfo().channels * 2);
		}
	}
}

TEST(WaveReader, ConversionsAndSplitReads)
{
	struct Case
	{
		const char *name;
		std::string fmt;
		std::string data;
		std::vector<int16_t> want;
	};
	const Case cases[] = {
		{"16-bit", fmt(1, 1, 8000, 16), SAMPLES, {0x0102, 0x7FFF, -0x7FFF, 0}},
		{"8-bit widened", fmt(1, 1, 8000, 8), std::string("\x80\xFF\x00\x81", 4), {0, 127 * 256, -128 * 256, 256}},
		{"24-bit", fmt(1, 1, 8000, 24), std::string("\xFF\x34\x12\x00\x00\x80", 6), {0x1234, -0x8000}},
		{"32-bit", fmt(1, 1, 8000, 32), u32(0x7FFFFFFF) + u32(0x80000000), {0x7FFF, -0x8000}},
		{"float clamped", fmt(3, 1, 8000, 32), u32(0x3F000000) + u32(0x40000000) + u32(0xBF800000) + u32(0x7FC00000), {16383, 32767, -32767, 0}},
		{"double", fmt(3, 1, 8000, 64), u32(0) + u32(0xBFE00000), {-16383}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		Memory m{riff(chunk("fmt ", c.fmt) + chunk("data", c.data))};
		WaveReader r(io(m));
		ASSERT_TRUE(r.open());
		ASSERT_TRUE(r.setOutputFormat(WaveReader::FORMAT_PCM_S16));

		std::vector<int16_t> got(c.want.size());
		size_t n = got.size() * 2;
		ASSERT_TRUE(r.read(got.data(), n));
		EXPECT_EQ(n, got.size() * 2);
		EXPECT_EQ(got, c.want);

		// One byte at a time gives the same bytes, then the end.
		ASSERT_TRUE(r.seek(0));
		std::string bytes;
		for (;;)
		{
			char b;
			size_t one = 1;
			ASSERT_TRUE(r.read(&b, one));
			if (one == 0)
				break;
			bytes += b;
		}
		EXPECT_EQ(bytes, std::string((const char *) got.data(), got.size() * 2));
	}
}

TEST(WaveReader, SeekAndOutputFormats)
{
	Memory m{riff(chunk("fmt ", fmt(1, 2, 8000, 16)) + chunk("data", SAMPLES))};
	WaveReader r(io(m));
	ASSERT_TRUE(r.open());
	EXPECT_FALSE(r.setOutputFormat(WaveReader::FORMAT_PCM_U8));
	EXPECT_FALSE(r.setOutputFormat(WaveReader::FORMAT_FLOAT32));

	ASSERT_TRUE(r.seek(1));
	int16_t frame[2];
	size_t n = sizeof(frame);
	ASSERT_TRUE(r.read(frame, n));
	EXPECT_EQ(n, sizeof(frame));
	EXPECT_EQ(frame[0], -0x7FFF);

	EXPECT_TRUE(r.seek(2));
	n = sizeof(frame);
	ASSERT_TRUE(r.read(frame, n));
	EXPECT_EQ(n, 0u);
	EXPECT_FALSE(r.seek(3));
}
