// Compressed-texture containers: every fixture's format, levels and bytes,
// or its exact message, and the level getters.
#include "image_fixture.h"
#include "modules/image/magpie/DDSHandler.h"

#include <ddsparse/ddsparse.h>

using namespace dido;
using namespace dido::image;
using namespace image_test;

namespace
{

// The module hands back an object that already carries one reference. StrongRef adds its own, so
// releasing the first leaves the returned ref as sole owner and the data is freed when the last
// StrongRef goes.
StrongRef<CompressedImageData> parse(filesystem::FileData *fd)
{
	CompressedImageData *c = module().newCompressedData(fd);
	StrongRef<CompressedImageData> ref(c);
	c->release();
	return ref;
}

} // anonymous

TEST(CompressedImageData, FixturesParseAsTheGeneratorWroteThem)
{
	auto rows = manifest("compressed.txt");
	// An empty or cut-off manifest would let the loop below pass without testing anything.
	ASSERT_GE(rows.size(), 60u);
	for (const auto &row : rows)
	{
		// A row is the fixture name, then either "error" and the message, or a successful parse
		// with format name, sRGB flag (1 for yes), level count, total size and the list of levels.
		const std::string &name = row[0];
		std::string bytes = readFile(fixturePath("compressed/" + name));
		auto fd = fileData(bytes, name);

		if (row[1] == "error")
		{
			EXPECT_EQ(thrown([&] { parse(fd.get()); }), row[2]) << name;
			// Only the "Unknown format" message means that the file was not recognised. With any
			// other error the file was recognised and then failed to parse, so isCompressed must
			// still say true.
			bool accepted = row[2] != "Could not parse compressed data: Unknown format.";
			EXPECT_EQ(module().isCompressed(fd.get()), accepted) << name;
			continue;
		}

		StrongRef<CompressedImageData> c;
		// Assigning inside the lambda turns an exception into text to compare. This has to be an
		// ASSERT, because c stays null after a failure and is dereferenced below.
		ASSERT_EQ(thrown([&] { c = parse(fd.get()); }), "") << name;
		EXPECT_TRUE(module().isCompressed(fd.get())) << name;

		const char *format = nullptr;
		CompressedImageData::getConstant(c->getFormat(), format);
		EXPECT_STREQ(format, row[2].c_str()) << name;
		EXPECT_EQ(c->isSRGB(), row[3] == "1") << name;
		// The count bounds the loop over the levels, so a mismatch must stop here.
		ASSERT_EQ(c->getMipmapCount(), std::stoi(row[4])) << name;
		EXPECT_EQ(c->getSize(), std::stoul(row[5])) << name;

		auto levels = split(row[6], ',');
		for (int i = 0; i < c->getMipmapCount(); i++)
		{
			int w, h;
			size_t size, offset;
			// A level is written as width x height : size @ offset. For example "4x4:8@128" is a 4
			// x 4 level of 8 bytes that starts at byte 128 of the fixture file.
			ASSERT_EQ(sscanf(levels[i].c_str(), "%dx%d:%zu@%zu", &w, &h, &size, &offset), 4);
			EXPECT_EQ(c->getWidth(i), w) << name << " level " << i;
			EXPECT_EQ(c->getHeight(i), h) << name << " level " << i;
			// The size must match before memcmp, which would otherwise read beyond the level's
			// data.
			ASSERT_EQ(c->getSize(i), size) << name << " level " << i;
			// The offset counts from the start of the file, so this also proves that the parser
			// picked the right bytes and left them unaltered.
			EXPECT_EQ(memcmp(c->getData(i), bytes.data() + offset, size), 0) << name << " level " << i;
		}
	}
}

TEST(CompressedImageData, BothByteOrdersGiveTheSameLevels)
{
	for (const char *base : {"pvr3_pvrtc4_srgb", "pvr3_etc1_meta", "pvr3_bc6h_sfloat", "pvr2_dxt1_mips", "ktx_etc1_mips", "ktx_pad"})
	{
		std::string stem = std::string(base) + "_";
		// The first letter picks the extension: "ktx_pad" becomes ktx_pad_le.ktx and
		// ktx_pad_be.ktx, and the names starting with p become .pvr files.
		std::string ext = stem[0] == 'k' ? ".ktx" : ".pvr";
		auto le = fileData(readFile(fixturePath("compressed/" + stem + "le" + ext)), "le");
		auto be = fileData(readFile(fixturePath("compressed/" + stem + "be" + ext)), "be");
		auto a = parse(le.get()), b = parse(be.get());
		ASSERT_EQ(a->getSize(), b->getSize()) << base;
		EXPECT_EQ(a->getFormat(), b->getFormat()) << base;
		// getData without a level returns the whole block, so any padding between levels is
		// compared as well.
		EXPECT_EQ(memcmp(a->getData(), b->getData(), a->getSize()), 0) << base;
	}
}

TEST(CompressedImageData, KtxPaddingIsZero)
{
	// A 5-byte level takes 8 bytes of the block; the 3 between are zero, not
	// whatever the heap held.
	auto fd = fileData(readFile(fixturePath("compressed/ktx_pad_le.ktx")), "pad.ktx");
	auto c = parse(fd.get());
	// The first level's 5 bytes round up to 8, which leaves 8 of the 16 for the second.
	ASSERT_EQ(c->getSize(), 16u);
	const uint8_t *block = (const uint8_t *) c->getData();
	// The OR is zero only when all three padding bytes are.
	EXPECT_EQ(block[5] | block[6] | block[7], 0);
	EXPECT_EQ(c->getData(1), (void *) (block + 8));
}

TEST(CompressedImageData, MissingLevelsNameTheOneBasedLevel)
{
	auto fd = fileData(readFile(fixturePath("compressed/dds_dxt3.dds")), "x.dds");
	auto c = parse(fd.get());
	// With one level, index 0 is the only valid one, and 1 is the first that must fail.
	ASSERT_EQ(c->getMipmapCount(), 1);
	// The message gives the index plus one, so -1 is reported as level 0 and 5 as level 6. Each
	// getter has to do this check by itself.
	EXPECT_EQ(thrown([&] { c->getWidth(-1); }), "Mipmap level 0 does not exist");
	EXPECT_EQ(thrown([&] { c->getHeight(1); }), "Mipmap level 2 does not exist");
	EXPECT_EQ(thrown([&] { c->getSize(5); }), "Mipmap level 6 does not exist");
	EXPECT_EQ(thrown([&] { c->getData(1); }), "Mipmap level 2 does not exist");
}

TEST(CompressedImageData, FormatNames)
{
	// The order is that of the Format enum, since the position in this table is compared with the
	// enum value. A new format needs its name at the same place here.
	const char *names[] = {"unknown", "DXT1", "DXT3", "DXT5", "BC4", "BC4s", "BC5", "BC5s", "BC6h", "BC6hs", "BC7",
		"PVR1rgb2", "PVR1rgb4", "PVR1rgba2", "PVR1rgba4", "ETC1", "ETC2rgb", "ETC2rgba", "ETC2rgba1", "EACr", "EACrs",
		"EACrg", "EACrgs", "ASTC4x4", "ASTC5x4", "ASTC5x5", "ASTC6x5", "ASTC6x6", "ASTC8x5", "ASTC8x6", "ASTC8x8",
		"ASTC10x5", "ASTC10x6", "ASTC10x8", "ASTC10x10", "ASTC12x10", "ASTC12x12"};
	// Equal lengths keep names[i] within the table in the loop below.
	ASSERT_EQ(sizeof(names) / sizeof(names[0]), (size_t) CompressedImageData::FORMAT_MAX_ENUM);
	for (int i = 0; i < CompressedImageData::FORMAT_MAX_ENUM; i++)
	{
		const char *name = nullptr;
		ASSERT_TRUE(CompressedImageData::getConstant((CompressedImageData::Format) i, name));
		EXPECT_STREQ(name, names[i]);
		CompressedImageData::Format back;
		// The name must also lead back to the same value, so no two formats can share one.
		ASSERT_TRUE(CompressedImageData::getConstant(names[i], back));
		EXPECT_EQ(back, i);
	}
	const char *none = nullptr;
	EXPECT_FALSE(CompressedImageData::getConstant((CompressedImageData::Format) 99, none));
}

TEST(DDSParser, LevelLayout)
{
	// 3 x 3 DXT1 with two levels: 8 bytes each, 3 x 3 then 1 x 1.
	std::string bytes = readFile(fixturePath("compressed/dds_dxt1_3x3.dds"));
	dds::Parser p(bytes.data(), bytes.size());
	EXPECT_EQ(p.getFormat(), dds::FORMAT_DXT1);
	ASSERT_EQ(p.getMipmapCount(), 2u);
	EXPECT_EQ(p.getImageData(0)->dataSize, 8u);
	EXPECT_EQ(p.getImageData(1)->width, 1);
	// Asking for a level past the last gives a null pointer, not an exception as in
	// CompressedImageData.
	EXPECT_EQ(p.getImageData(2), nullptr);

	// A copied parser points at the same level data as the original; the pixels are not
	// duplicated.
	dds::Parser copy = p;
	EXPECT_EQ(copy.getImageData(1)->data, p.getImageData(1)->data);

	// Blocks cover 4 x 4 pixels and partial ones count as whole: 5 x 5 needs 2 x 2 blocks of 16
	// bytes, 64 in all. A BC4 block takes 8 bytes, and a zero width gives no blocks.
	EXPECT_EQ(dds::Parser::parseImageSize(dds::FORMAT_BC6Hs, 5, 5), 4u * 16);
	EXPECT_EQ(dds::Parser::parseImageSize(dds::FORMAT_BC4, 4, 4), 8u);
	EXPECT_EQ(dds::Parser::parseImageSize(dds::FORMAT_DXT5, 0, 4), 0u);
	// The magic number and header together take 128 bytes, so 127 is one too few even though the
	// content is a real DDS file.
	EXPECT_FALSE(dds::isDDS(bytes.data(), 127));
}
