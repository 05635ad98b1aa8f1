/*
 * Reads a BMFont text descriptor and serves its glyphs as RGBA copies cut from page images. The
 * constructor does the whole load: it stores the caller's images, then parseConfig turns each line
 * into a Record and fills the page, character and kerning maps, and validate checks the characters
 * last. The lookups only read those maps, and getGlyphData relies on validate for the bounds of
 * its copy. A load failure is thrown from the constructor, so no half-loaded rasterizer is left.
 */
#include "BMFontRasterizer.h"
#include "common/Exception.h"
#include "modules/filesystem/Filesystem.h"
#include "modules/image/Image.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

namespace dido
{
namespace font
{

namespace
{

// One descriptor line: its tag and its key=value attributes.
class Record
{
public:
	// For "char id=65 x=2" the tag is "char". The first '=' is at 7 and the last space before it
	// at 4, so the key is the 2 characters from 5, "id", and the value runs from 8 to the space at
	// 10, "65". The search resumes at 10 and finds x. A repeated key keeps its last value.
	explicit Record(const std::string &line)
	{
		tag = line.substr(0, line.find(' '));

		// The last space before each '=' comes from one forward pass: searched
		// back from every '=', a long line without spaces took quadratic time.
		size_t pos = 0;
		size_t scanned = 0;
		size_t lastSpace = std::string::npos;
		while (true)
		{
			size_t e = line.find('=', pos);
			if (e == std::string::npos || e + 1 >= line.size())
				break;
			for (; scanned < e; scanned++)
			{
				if (line[scanned] == ' ')
					lastSpace = scanned;
			}
			size_t s = lastSpace;
			if (s == std::string::npos)
				break;

			size_t start, end;
			if (line[e + 1] == '"')
			{
				start = e + 2;
				end = line.find('"', e + 2);
			}
			else
			{
				// The end is searched from e + 2, so the value has at least one character: "x= 5"
				// gives " 5", which strtol still reads as 5.
				start = e + 1;
				end = line.find(' ', e + 2);
			}
			if (end == std::string::npos)
				end = line.size();

			// No key that is read is this long; copying such keys was quadratic too.
			if (e - s - 1 <= maxKeyLength)
				attributes[line.substr(s + 1, e - s - 1)] = line.substr(start, end - start);
			// Resuming after the value keeps an '=' inside quotes, as in file="a=b.png", from
			// starting a new key.
			pos = end;
		}
	}

	const std::string &getTag() const { return tag; }

	// Base 10, kept to its low 32 bits (so 4294967295 reads as -1, the
	// code point 0xFFFFFFFF); absent reads 0.
	int getInt(const char *key) const
	{
		auto it = attributes.find(key);
		if (it == attributes.end())
			return 0;
		uint32_t low = (uint32_t) (unsigned long) strtol(it->second.c_str(), nullptr, 10);
		// The sign is restored by arithmetic, not by an out-of-range cast: -5 has the low bits
		// 4294967291, and subtracting 4294967296 gives -5 again.
		return low > (uint32_t) INT_MAX ? (int) ((int64_t) low - 4294967296LL) : (int) low;
	}

	std::string getString(const char *key) const
	{
		auto it = attributes.find(key);
		return it == attributes.end() ? std::string() : it->second;
	}

private:
	static const size_t maxKeyLength = 32;

	std::string tag;
	std::map<std::string, std::string> attributes;
};

// Order matters: the pair 65, 86 gives 65 * 4294967296 + 86, a different key from 86, 65.
uint64_t kerningKey(uint32_t first, uint32_t second)
{
	return ((uint64_t) first << 32) | (uint64_t) second;
}

} // anonymous

BMFontRasterizer::BMFontRasterizer(filesystem::FileData *fontDefinition, const std::vector<image::ImageData *> &imagelist)
	: fontSize(0)
	, unicode(false)
	, lineHeight(0)
{
	const std::string &filename = fontDefinition->getFilename();
	// "fonts/a.fnt" gives the folder "fonts", where page files are looked for; without a slash the
	// folder stays empty.
	size_t slash = filename.rfind('/');
	if (slash != std::string::npos)
		fontFolder = filename.substr(0, slash);

	for (size_t i = 0; i < imagelist.size(); i++)
		images[(int) i].set(imagelist[i]);

	std::string config((const char *) fontDefinition->getData(), fontDefinition->getSize());
	parseConfig(config);
}

BMFontRasterizer::~BMFontRasterizer()
{
}

void BMFontRasterizer::parseConfig(const std::string &config)
{
	size_t begin = 0;
	// Without a final newline, end is the size and begin passes it, which ends the loop. Lines
	// with other tags are ignored, and a repeated character id keeps its last record.
	while (begin <= config.size())
	{
		size_t end = config.find('\n', begin);
		if (end == std::string::npos)
			end = config.size();
		Record record(config.substr(begin, end - begin));
		begin = end + 1;

		const std::string &tag = record.getTag();
		if (tag == "info")
		{
			fontSize = record.getInt("size");
			unicode = record.getInt("unicode") > 0;
		}
		else if (tag == "common")
		{
			lineHeight = record.getInt("lineHeight");
			metrics.ascent = record.getInt("base");
		}
		else if (tag == "page")
		{
			loadPage(record.getInt("id"), record.getString("file"));
		}
		else if (tag == "char")
		{
			BMFontCharacter c;
			uint32_t id = (uint32_t) record.getInt("id");
			c.x = record.getInt("x");
			c.y = record.getInt("y");
			c.page = record.getInt("page");
			c.metrics.width = record.getInt("width");
			c.metrics.height = record.getInt("height");
			c.metrics.bearingX = record.getInt("xoffset");
			// Saturated negation: INT_MIN has no opposite.
			int yoffset = record.getInt("yoffset");
			c.metrics.bearingY = yoffset == INT_MIN ? INT_MAX : -yoffset;
			c.metrics.advance = record.getInt("xadvance");
			characters[id] = c;
		}
		else if (tag == "kerning")
		{
			uint32_t first = (uint32_t) record.getInt("first");
			uint32_t second = (uint32_t) record.getInt("second");
			kerning[kerningKey(first, second)] = record.getInt("amount");
		}
	}

	// Runs after the last line, so a char record may come before its page record.
	validate();
}

void BMFontRasterizer::loadPage(int id, const std::string &file)
{
	// An image already held under this id wins, and the file is not read.
	if (images.find(id) != images.end())
		return;

	// The name goes on as a C string: cut at a zero byte it would name another file.
	if (file.find('\0') != std::string::npos)
		throw Exception("Invalid BMFont page %d: a file name cannot hold a zero byte", id);

	std::string path = fontFolder.empty() ? file : fontFolder + "/" + file;

	// Both modules are retained so that they outlive the load.
	StrongRef<filesystem::Filesystem> fs = adopt(static_cast<filesystem::Filesystem *>(Module::retainInstance(Module::MODULE_FILESYSTEM)));
	if (!fs)
		throw Exception("Filesystem module not loaded!");
	StrongRef<image::Image> imageModule = adopt(static_cast<image::Image *>(Module::retainInstance(Module::MODULE_IMAGE)));
	if (!imageModule)
		throw Exception("Image module not loaded!");

	StrongRef<filesystem::FileData> data = adopt(fs->read(path.c_str(), -1));
	StrongRef<image::ImageData> page = adopt(imageModule->newImageData(data.get()));
	images[id] = page;
}

void BMFontRasterizer::validate()
{
	if (characters.empty())
		throw Exception("Invalid BMFont file (no character definitions?)");

	// Fixed before the loop, since lineHeight changes inside it: heights 8, 12 and 10 must give
	// 12, not stop at 8.
	bool guessHeight = lineHeight == 0;

	for (const auto &entry : characters)
	{
		const uint32_t id = entry.first;
		const BMFontCharacter &c = entry.second;
		const int width = c.metrics.width;
		const int height = c.metrics.height;

		if (!unicode && id > 127)
			throw Exception("Invalid BMFont character id (only unicode and ASCII are supported)");

		auto page = images.find(c.page);
		if (c.page < 0 || page == images.end() || !page->second)
			throw Exception("Invalid BMFont character page id: %d", c.page);

		const image::ImageData *img = page->second.get();
		if (!img->inside(c.x, c.y))
			throw Exception("Invalid coordinates for BMFont character %u.", id);

		// A negative size would make the glyph copy run wild; the far edge is
		// taken in 64 bits so a huge size cannot wrap back inside the page.
		if (width < 0 || (width > 0 && (int64_t) c.x + width - 1 >= img->getWidth()))
			throw Exception("Invalid width %d for BMFont character %u.", width, id);
		// On a page 256 high, y 250 with height 6 ends at row 255 and passes, while height 7
		// reaches 256 and is refused. Height 0 is allowed for glyphs without pixels.
		if (height < 0 || (height > 0 && (int64_t) c.y + height - 1 >= img->getHeight()))
			throw Exception("Invalid height %d for BMFont character %u.", height, id);

		if (guessHeight && height > lineHeight)
			lineHeight = height;
	}

	metrics.height = lineHeight;
}

int BMFontRasterizer::getLineHeight() const
{
	return lineHeight;
}

// The caller owns the new GlyphData; an unknown glyph gives one of zero size, not null.
GlyphData *BMFontRasterizer::getGlyphData(uint32_t glyph) const
{
	auto it = characters.find(glyph);
	if (it == characters.end())
		return GlyphData::create(glyph, GlyphMetrics{0, 0, 0, 0, 0}, GlyphData::FORMAT_RGBA);

	const BMFontCharacter &c = it->second;
	auto page = images.find(c.page);
	if (page == images.end() || !page->second)
		return GlyphData::create(glyph, GlyphMetrics{0, 0, 0, 0, 0}, GlyphData::FORMAT_RGBA);

	GlyphData *g = GlyphData::create(glyph, c.metrics, GlyphData::FORMAT_RGBA);
	if (g->getData() == nullptr)
		return g;

	image::ImageData *img = page->second.get();
	// Held during the copy so that a thread using the same mutex cannot change the pixels midway.
	thread::Lock lock(img->getMutex());

	const size_t rowBytes = (size_t) c.metrics.width * 4;
	const uint8_t *pixels = (const uint8_t *) img->getData();
	for (int i = 0; i < c.metrics.height; i++)
	{
		// At 4 bytes a pixel, x 10, y 2 and row 1 of a 256-wide page start at (3 * 256 + 10) * 4 =
		// 3112. The casts keep the product out of int range limits.
		size_t offset = ((size_t) (c.y + i) * (size_t) img->getWidth() + (size_t) c.x) * 4;
		memcpy(g->getData(0, i), pixels + offset, rowBytes);
	}

	return g;
}

int BMFontRasterizer::getGlyphCount() const
{
	return (int) characters.size();
}

bool BMFontRasterizer::hasGlyph(uint32_t glyph) const
{
	return characters.find(glyph) != characters.end();
}

float BMFontRasterizer::getKerning(uint32_t leftglyph, uint32_t rightglyph) const
{
	auto it = kerning.find(kerningKey(leftglyph, rightglyph));
	return it == kerning.end() ? 0.0f : (float) it->second;
}

// The size test comes first so that memcmp stays inside the data; the descriptor must begin with
// its info line.
bool BMFontRasterizer::accepts(filesystem::FileData *fontDefinition)
{
	return fontDefinition->getSize() >= 5 && memcmp(fontDefinition->getData(), "info", 4) == 0;
}

} // font
} // dido
