/*
 * Turns text into textured quads: code points are rasterized on first use, packed row by row into
 * atlas textures, and laid out from cached quads with kerning, wrapping and alignment. Drawing
 * runs from getCodepointsFromString through generateVertices or generateVerticesFormatted to
 * printv or drawVertices. A layout may itself add glyphs, and so grow the atlas, which moves the
 * cached texture coordinates. textureCacheID counts such moves; layout code compares it before and
 * after and starts over when it changed. Without textures, between unloadVolatile and
 * loadVolatile, text can still be measured but yields no quads.
 */
#include "Font.h"
#include "modules/font/GlyphData.h"
#include "common/Exception.h"
#include "common/convert.h"
#include "common/memory.h"

#include <utf8.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace dido
{
namespace graphics
{
namespace opengl
{

std::atomic<int> Font::fontCount{0};

namespace
{

const Color WHITE(255, 255, 255, 255);

// Opaque white is also the colour generateVertices and getWrap start from, which is why a single
// run of it can be dropped.
bool isWhite(const Color &c)
{
	return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
}

// The limit applies to each side separately. A glyph exactly at the limit passes, and an empty one
// always does.
void refuseIfTooLarge(uint32_t glyph, int w, int h, int limit)
{
	if (w > limit || h > limit)
		throw Exception("Glyph U+%04X (%dx%d pixels) is too large for the font's textures.", (unsigned) glyph, w, h);
}

} // anonymous

Font::Font(font::Rasterizer *r, const Texture::Filter &f)
	: height(r->getHeight())
	, lineHeight(1.0f)
	, textureWidth(128)
	, textureHeight(128)
	, type(FONT_TRUETYPE)
	, filter(f)
	, textureX(0)
	, textureY(0)
	, rowHeight(0)
	, useSpacesAsTab(false)
	, quadIndices(20)
	, textureCacheID(0)
	, textureMemorySize(0)
{
	// The font's own rasterizer stays at index 0; setFallbacks replaces only what comes after it,
	// and other methods read index 0 without a check.
	rasterizers.push_back(StrongRef<font::Rasterizer>(r));
	// createTexture uploads level 0 alone, so a filter that samples mipmaps would have no levels
	// to read.
	filter.mipmap = Texture::FILTER_NONE;

	// Room for about thirty glyphs before the first one is added.
	while (true)
	{
		// A glyph is taken as height by 0.8 of height, thirty times over, so 24 * height * height
		// texels. At height 12 that is 3456 and 128x128 (16384) is enough; at height 32 it is
		// 24576, so the size steps to 256x128 (32768).
		if ((double) height * 0.8 * (double) height * 30.0 <= (double) textureWidth * (double) textureHeight)
			break;
		int nextw = textureWidth, nexth = textureHeight;
		getNextTextureSize(nextw, nexth);
		// An unchanged size means the largest one is reached. Without this exit a very tall font
		// would loop here for ever.
		if (nextw == textureWidth && nexth == textureHeight)
			break;
		textureWidth = nextw;
		textureHeight = nexth;
	}

	// The space glyph's format stands for the whole font. The type must be settled before
	// loadVolatile, because createTexture picks its pixel format and bytes per pixel from it.
	StrongRef<font::GlyphData> space = adopt(r->getGlyphData(32));
	type = space->getFormat() == font::GlyphData::FORMAT_LUMINANCE_ALPHA ? FONT_TRUETYPE : FONT_IMAGE;

	if (!r->hasGlyph(9))
		useSpacesAsTab = true;

	loadVolatile();
	// Counted last: if the constructor throws earlier, the destructor does not run, and the count
	// stays balanced.
	++fontCount;
}

Font::~Font()
{
	withdraw();
	unloadVolatile();
	--fontCount;
}

// The driver's limit, capped at 4096. Both the growth of the atlas and the largest accepted glyph
// follow from it, so the two agree.
int Font::maxTextureSide() const
{
	return std::min(gl.getMaxTextureSize(), 4096);
}

// The arguments are outputs only; the step starts from the current members. Sizes go 128x128,
// 256x128, 256x256, 512x256 and so on, and the same size comes back once neither side can double.
void Font::getNextTextureSize(int &w, int &h) const
{
	int maxsize = maxTextureSide();
	int neww = textureWidth;
	int newh = textureHeight;

	if (textureWidth * 2 > maxsize && textureHeight * 2 > maxsize)
	{
		w = neww;
		h = newh;
		return;
	}

	// Square doubles its width, oblong its height.
	if (textureWidth == textureHeight)
		neww *= 2;
	else
		newh *= 2;

	w = neww;
	h = newh;
}

// Returns the format of the pixel data and, if asked, the texture's internal format. Uploads of
// the whole atlas and of single glyphs must both use it, or the formats would not match.
GLenum Font::getTextureFormat(FontType fonttype, GLenum *internalformat) const
{
	GLenum format = fonttype == FONT_TRUETYPE ? GL_LUMINANCE_ALPHA : GL_RGBA;
	GLenum iformat = fonttype == FONT_TRUETYPE ? GL_LUMINANCE8_ALPHA8 : GL_RGBA8;

	// Image fonts hold colours, which need sRGB decoding when rendering is gamma correct; TrueType
	// glyphs keep their linear luminance and alpha. Plain ES 2 takes sRGB only as an unsized
	// format, equal on both sides.
	if (fonttype == FONT_IMAGE && isGammaCorrect())
	{
		if (gl.getCaps().isES(20) && !gl.getCaps().isES(30))
			iformat = format = GL_SRGB_ALPHA_EXT;
		else
			iformat = GL_SRGB8_ALPHA8;
	}
	else if (gl.getCaps().es)
		iformat = format;

	if (internalformat != nullptr)
		*internalformat = iformat;

	return format;
}

// Makes room in the atlas, either by doubling a side of the last texture or by adding one. Growth
// only happens while there is a single texture, since others are added only at the largest size;
// that is why all cached glyphs can be laid out again in the one that grew.
void Font::createTexture()
{
	DebugGroup group("Font create texture");

	size_t bpp = type == FONT_TRUETYPE ? 2 : 4;

	GLuint t = 0;
	int newwidth = textureWidth, newheight = textureHeight;
	getNextTextureSize(newwidth, newheight);
	bool recreatetexture = false;

	// Grow the last texture while it can; past the largest size, add another.
	if ((newwidth > textureWidth || newheight > textureHeight) && !textures.empty())
	{
		t = textures.back();
		recreatetexture = true;
	}
	else
	{
		newwidth = textureWidth;
		newheight = textureHeight;
		t = gl.genTexture();
	}

	gl.bindTexture(t);
	gl.setTextureFilter(filter);
	gl.setTextureParameter(GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	gl.setTextureParameter(GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

	GLenum internalformat = GL_RGBA;
	GLenum format = getTextureFormat(type, &internalformat);

	// Zeroed so that the padding between glyphs is transparent; filtering at a glyph's edge may
	// blend those texels in.
	std::vector<GLubyte> emptydata((size_t) newwidth * (size_t) newheight * bpp, 0);

	// Errors left by earlier calls are cleared first, or the check after the upload would blame
	// this texture for them.
	OpenGL::drainErrors();
	gl.uploadTexture(0, (GLint) internalformat, newwidth, newheight, format, GL_UNSIGNED_BYTE, emptydata.data());

	if (OpenGL::getError() != GL_NO_ERROR)
	{
		// A texture grown in place keeps its old size and its accounting.
		if (!recreatetexture)
			gl.deleteTexture(t);
		throw Exception("Could not create font texture!");
	}

	// Growth in place replaces the last texture's bytes; a new texture adds to the others'.
	size_t prevmemsize = textureMemorySize;
	// The bytes given back are those of the old size, so this has to run before textureWidth and
	// textureHeight are replaced.
	if (recreatetexture)
		textureMemorySize -= (size_t) textureWidth * (size_t) textureHeight * bpp;
	textureMemorySize += (size_t) newwidth * (size_t) newheight * bpp;
	gl.updateTextureMemorySize(prevmemsize, textureMemorySize);

	textureWidth = newwidth;
	textureHeight = newheight;

	rowHeight = textureX = textureY = TEXTURE_PADDING;

	if (recreatetexture)
	{
		// Every cached position moved: lay the cached glyphs out again.
		textureCacheID++;

		// The code points are copied out first, because addGlyph inserts into the very map that is
		// about to be cleared.
		std::vector<uint32_t> glyphstoadd;
		glyphstoadd.reserve(glyphs.size());
		for (const auto &glyphpair : glyphs)
			glyphstoadd.push_back(glyphpair.first);

		forgetGlyphs();

		for (uint32_t g : glyphstoadd)
			addGlyph(g);
	}
	else
		textures.push_back(t);
}

// The caller owns the result and has to adopt it. The made-up tab has zero width and height, so it
// takes no atlas space and only moves the pen: a space advance of 5 gives a tab of 20.
font::GlyphData *Font::getRasterizerGlyphData(uint32_t glyph)
{
	// A tab is four spaces when the font has none of its own.
	if (glyph == 9 && useSpacesAsTab)
	{
		StrongRef<font::GlyphData> spacegd = adopt(rasterizers[0]->getGlyphData(32));
		font::GlyphMetrics gm = {};
		gm.advance = spacegd->getAdvance() * SPACES_PER_TAB;
		gm.bearingX = spacegd->getBearingX();
		gm.bearingY = spacegd->getBearingY();
		return new font::GlyphData(glyph, gm, spacegd->getFormat());
	}

	return getRasterizerFor(glyph)->getGlyphData(glyph);
}

// The first rasterizer that has the glyph wins, so the font's own goes before fallbacks, and those
// go in the order given. If none has it, the font's own is asked and decides what stands for a
// missing glyph.
font::Rasterizer *Font::getRasterizerFor(uint32_t glyph) const
{
	for (const StrongRef<font::Rasterizer> &r : rasterizers)
	{
		if (r->hasGlyph(glyph))
			return r.get();
	}

	return rasterizers[0].get();
}

// Rasterizes a glyph, places it at the pen of the last texture and caches its quad. The reference
// returned points into the glyph map and holds until forgetGlyphs, or, without textures, until the
// next glyph is measured.
const Font::Glyph &Font::addGlyph(uint32_t glyph)
{
	// A glyph no atlas texture can hold would make new textures for ever. It
	// is refused from its measured size where the rasterizer can tell that
	// without rendering it: rendered at a huge size, it alone takes gigabytes.
	int limit = maxTextureSide() - 2 * TEXTURE_PADDING;
	int w = 0, h = 0;
	bool spacesAsTab = glyph == 9 && useSpacesAsTab;
	if (!textures.empty() && !spacesAsTab && getRasterizerFor(glyph)->getGlyphSize(glyph, w, h))
		refuseIfTooLarge(glyph, w, h, limit);

	StrongRef<font::GlyphData> gd = adopt(getRasterizerGlyphData(glyph));

	// Without a context the atlas is gone until the next one brings it back:
	// the glyph is measured, but neither placed nor cached.
	if (textures.empty())
	{
		unplacedGlyph.texture = 0;
		unplacedGlyph.spacing = gd->getAdvance();
		for (GlyphVertex &v : unplacedGlyph.vertices)
			v = GlyphVertex{0, 0, 0, 0, Color(0, 0, 0, 0)};
		return unplacedGlyph;
	}

	w = gd->getWidth();
	h = gd->getHeight();

	// Checked again on the rendered size, for rasterizers that could not give it beforehand.
	refuseIfTooLarge(glyph, w, h, limit);

	// Padding is kept on the right as well. In a texture 128 wide with textureX at 100, a glyph of
	// 27 still fits (100 + 27 + 1 = 128), while one of 28 starts a new row.
	if (textureX + w + TEXTURE_PADDING > textureWidth)
	{
		// Out of space: new row.
		textureX = TEXTURE_PADDING;
		// rowHeight already includes the padding below the tallest glyph of the row, so nothing is
		// added here.
		textureY += rowHeight;
		rowHeight = TEXTURE_PADDING;
	}

	if (textureY + h + TEXTURE_PADDING > textureHeight)
	{
		// Out of space: grow or add a texture, then place it again.
		createTexture();
		// The recursion ends: each step doubles a side up to the limit or opens an empty texture
		// of full size, and the size check above guarantees that the glyph with its padding fits
		// in that.
		return addGlyph(glyph);
	}

	Glyph g;
	g.texture = 0;
	g.spacing = gd->getAdvance();
	for (GlyphVertex &v : g.vertices)
		v = GlyphVertex{0, 0, 0, 0, Color(0, 0, 0, 0)};

	// Empty glyphs (spaces) take no room in the atlas.
	if (w > 0 && h > 0)
	{
		GLuint t = textures.back();

		gl.bindTexture(t);
		// Free atlas space, past the padding of the glyphs drawn so far.
		gl.uploadUnsampledTextureRegion(textureX, textureY, w, h, getTextureFormat(type), GL_UNSIGNED_BYTE, gd->getData());

		g.texture = t;

		double tX = (double) textureX, tY = (double) textureY;
		double tW = (double) textureWidth, tH = (double) textureHeight;
		// Texture coordinates are 16-bit fractions that GL scales back to 0..1. With textureX 1 in
		// a texture 128 wide, 1 / 128 * 65535 is 511.99, stored as 511. They depend on the
		// texture's size, so growth makes them stale.
		uint16_t s0 = (uint16_t) (tX / tW * 65535.0);
		uint16_t s1 = (uint16_t) ((tX + w) / tW * 65535.0);
		uint16_t t0 = (uint16_t) (tY / tH * 65535.0);
		uint16_t t1 = (uint16_t) ((tY + h) / tH * 65535.0);

		float bx = (float) gd->getBearingX();
		float by = (float) gd->getBearingY();

		// Order is top left, bottom left, top right, bottom right, relative to the pen on the
		// baseline with y growing downward. A bearingY of 10 and a height of 12 put the top at -10
		// and the bottom at 2.
		const GlyphVertex verts[4] = {
			{bx, -by, s0, t0, WHITE},
			{bx, (float) h - by, s0, t1, WHITE},
			{(float) w + bx, -by, s1, t0, WHITE},
			{(float) w + bx, (float) h - by, s1, t1, WHITE},
		};
		for (int i = 0; i < 4; i++)
			g.vertices[i] = verts[i];

		textureX += w + TEXTURE_PADDING;
		rowHeight = std::max(rowHeight, h + TEXTURE_PADDING);
	}

	auto it = glyphs.emplace(glyph, g).first;
	return it->second;
}

// Both caches go together: directGlyphs points into the map's entries, and clearing the map alone
// would leave those pointers dangling.
void Font::forgetGlyphs()
{
	glyphs.clear();
	for (const Glyph *&g : directGlyphs)
		g = nullptr;
}

// Looks in the direct table for code points below 128, then in the map, and rasterizes last. Any
// call may grow the atlas, so a reference from an earlier call must not be kept across it.
const Font::Glyph &Font::findGlyph(uint32_t glyph)
{
	bool direct = glyph < DIRECT_GLYPHS;
	if (direct && directGlyphs[glyph] != nullptr)
		return *directGlyphs[glyph];

	auto it = glyphs.find(glyph);
	const Glyph *found = it != glyphs.end() ? &it->second : &addGlyph(glyph);
	// A glyph measured without a context is not kept; the map's entries
	// stay where they are until the glyphs are forgotten.
	if (direct && found != &unplacedGlyph)
		directGlyphs[glyph] = found;
	return *found;
}

float Font::getKerning(uint32_t leftglyph, uint32_t rightglyph)
{
	if (leftglyph >= DIRECT_GLYPHS || rightglyph >= DIRECT_GLYPHS)
	{
		// The left code point fills the upper 32 bits, so the pair (A, B) has a different key from
		// (B, A).
		uint64_t packed = ((uint64_t) leftglyph << 32) | (uint64_t) rightglyph;
		auto it = kerning.find(packed);
		if (it != kerning.end())
			return it->second;
		float k = findKerning(leftglyph, rightglyph);
		kerning[packed] = k;
		return k;
	}

	// The table is made on first use, 128 * 128 floats or 64 KB. Left 65 and right 86 land at 65 *
	// 128 + 86 = 8406.
	if (directKerning.empty())
		directKerning.assign(DIRECT_GLYPHS * DIRECT_GLYPHS, std::numeric_limits<float>::quiet_NaN());
	float &k = directKerning[leftglyph * DIRECT_GLYPHS + rightglyph];
	// NaN is the one value unequal to itself, so this is true just for pairs not asked yet. Zero
	// cannot be the marker, being an ordinary kerning.
	if (k != k)
		k = findKerning(leftglyph, rightglyph);
	return k;
}

// Kerning comes from the first rasterizer holding both glyphs, as a pair split between two fonts
// has no common table. If none holds both, the answer of the font's own rasterizer stands.
float Font::findKerning(uint32_t leftglyph, uint32_t rightglyph)
{
	float k = rasterizers[0]->getKerning(leftglyph, rightglyph);

	for (const StrongRef<font::Rasterizer> &r : rasterizers)
	{
		if (r->hasGlyph(leftglyph) && r->hasGlyph(rightglyph))
		{
			k = r->getKerning(leftglyph, rightglyph);
			break;
		}
	}
	return k;
}

// Appends to the output. The byte count is an upper bound on the code points, since each takes at
// least one byte. Malformed UTF-8 throws, and what was decoded before the error stays in the
// output.
void Font::getCodepointsFromString(const std::string &text, std::vector<uint32_t> &codepoints)
{
	codepoints.reserve(codepoints.size() + text.size());

	try
	{
		auto i = text.begin();
		while (i != text.end())
			codepoints.push_back(utf8::next(i, text.end()));
	}
	catch (utf8::exception &e)
	{
		throw Exception("UTF-8 decoding error: %s", e.what());
	}
}

void Font::getCodepointsFromString(const std::vector<ColoredString> &strs, ColoredCodepoints &codepoints)
{
	if (strs.empty())
		return;

	codepoints.cps.reserve(strs[0].str.size());

	for (const ColoredString &cstr : strs)
	{
		// Skipping empty strings keeps each run's start index distinct. Red "ab", an empty string
		// and blue "cd" give red at 0 and blue at 2; the layout loops step one colour per code
		// point and would fall behind on a repeated index.
		if (cstr.str.empty())
			continue;

		IndexedColor c = {cstr.color, (int) codepoints.cps.size()};
		codepoints.colors.push_back(c);

		getCodepointsFromString(cstr.str, codepoints.cps);
	}

	// One opaque white run from the start looks the same as none.
	if (codepoints.colors.size() == 1)
	{
		const IndexedColor &c = codepoints.colors[0];
		if (c.index == 0 && isWhite(c.color))
			codepoints.colors.pop_back();
	}
}

float Font::getBaseline() const
{
	// Image fonts have no baseline.
	if (type == FONT_TRUETYPE)
		return floorf((float) height / 1.25f + 0.5f);
	return 0.0f;
}

// Walks the code points with a pen, appending four vertices for each glyph that has a texture, and
// returns the ranges to draw by texture. Colour indices must rise and refer to positions in cps.
// The info, when asked for, is relative to the offset.
std::vector<Font::DrawCommand> Font::generateVertices(const ColoredCodepoints &codepoints,
	std::vector<GlyphVertex> &vertices, float extra_spacing, Vector offset, TextInfo *info)
{
	float dx = offset.x;
	float dy = offset.y;

	float heightoffset = getBaseline();

	// Measured in double: a font's advances and line height are a file's or a
	// script's numbers, and their sums need not fit an int.
	double maxwidth = 0.0;

	// Vertices made before this call stay; ours go after them.
	size_t vertstartsize = vertices.size();
	vertices.reserve(vertstartsize + codepoints.cps.size() * 4);

	uint32_t prevglyph = 0;

	Color curcolor = WHITE;
	int curcolori = -1;
	int ncolors = (int) codepoints.colors.size();

	std::vector<DrawCommand> commands;

	for (int i = 0; i < (int) codepoints.cps.size(); i++)
	{
		uint32_t g = codepoints.cps[i];

		if (curcolori + 1 < ncolors && codepoints.colors[curcolori + 1].index == i)
		{
			curcolor = codepoints.colors[curcolori + 1].color;
			curcolori++;
		}

		if (g == '\n')
		{
			maxwidth = std::max(maxwidth, (double) dx);

			// Wrap newline, but do not print it.
			dy += floorf(getHeight() * getLineHeight() + 0.5f);
			dx = offset.x;
			continue;
		}

		// Taken before findGlyph, which may rasterize the glyph and grow the atlas. Vertices made
		// so far in this call would then hold old texture coordinates.
		uint32_t cacheid = textureCacheID;

		const Glyph &glyph = findGlyph(g);

		// The atlas grew and every position moved: start again.
		if (cacheid != textureCacheID)
		{
			// Only this call's vertices are dropped. Those the caller had before may be stale too,
			// which is for the caller to notice by textureCacheID.
			vertices.resize(vertstartsize);
			return generateVertices(codepoints, vertices, extra_spacing, offset, info);
		}

		float k = getKerning(prevglyph, g);

		// Texture 0 marks a glyph without a quad, such as a space, or any glyph measured without
		// textures. It still moves the pen below.
		if (glyph.texture != 0)
		{
			for (int j = 0; j < 4; j++)
			{
				vertices.push_back(glyph.vertices[j]);
				vertices.back().x += dx + k;
				vertices.back().y += dy + heightoffset;
				vertices.back().color = curcolor;
			}

			if (commands.empty() || commands.back().texture != glyph.texture)
			{
				DrawCommand cmd;
				// The four vertices are already in, so the command starts four back. Indices count
				// from the start of the whole vector, including vertices of earlier calls.
				cmd.startvertex = (int) vertices.size() - 4;
				cmd.vertexcount = 0;
				cmd.texture = glyph.texture;
				commands.push_back(cmd);
			}

			commands.back().vertexcount += 4;
		}

		dx += glyph.spacing + k;

		// Justified text widens its spaces.
		if (g == ' ' && extra_spacing != 0.0f)
			dx = floorf(dx + extra_spacing);

		prevglyph = g;
	}

	const auto drawsort = [](const DrawCommand &a, const DrawCommand &b) -> bool {
		if (a.texture != b.texture)
			return a.texture < b.texture;
		return a.startvertex < b.startvertex;
	};
	// Grouping by texture reduces switches: commands on textures 1, 2, 1 become 1, 1, 2. They are
	// then no longer in text order, and the last command need not reach the highest vertex.
	std::sort(commands.begin(), commands.end(), drawsort);

	maxwidth = std::max(maxwidth, (double) dx);

	if (info != nullptr)
	{
		// A line is counted only if the pen has moved. At offset zero and a line height of 16, "a"
		// and "a\n" both measure 16.
		double lastline = dx > 0.0f ? (double) floorf(getHeight() * getLineHeight() + 0.5f) : 0.0;
		info->width = toIntSaturated(maxwidth - offset.x);
		info->height = toIntSaturated((double) dy + lastline - offset.y);
	}

	return commands;
}

std::vector<Font::DrawCommand> Font::generateVertices(const std::string &text, std::vector<GlyphVertex> &vertices,
	float extra_spacing, Vector offset, TextInfo *info)
{
	ColoredCodepoints codepoints;
	getCodepointsFromString(text, codepoints.cps);
	return generateVertices(codepoints, vertices, extra_spacing, offset, info);
}

// Wraps the text first, then lays out each line at its own offset. Pass an empty vertex vector: if
// the atlas grows on the way, the whole vector is cleared and built again.
std::vector<Font::DrawCommand> Font::generateVerticesFormatted(const ColoredCodepoints &text, float wrap,
	AlignMode align, std::vector<GlyphVertex> &vertices, TextInfo *info)
{
	wrap = std::max(wrap, 0.0f);

	// Taken before getWrap, which also looks glyphs up and may grow the atlas.
	uint32_t cacheid = textureCacheID;

	std::vector<DrawCommand> drawcommands;
	vertices.reserve(text.cps.size() * 4);

	std::vector<int> widths;
	std::vector<ColoredCodepoints> lines;

	getWrap(text, wrap, lines, &widths);

	float y = 0.0f;
	float maxwidth = 0.0f;

	for (int i = 0; i < (int) lines.size(); i++)
	{
		const ColoredCodepoints &line = lines[i];

		float width = (float) widths[i];
		// y itself keeps its fraction and only the line's position is floored, so rounding does
		// not add up: steps of 17.5 put lines at 0, 17, 35 and 52.
		Vector offset(0.0f, floorf(y));
		float extraspacing = 0.0f;

		maxwidth = std::max(width, maxwidth);

		switch (align)
		{
		case ALIGN_RIGHT:
			offset.x = floorf(wrap - width);
			break;
		case ALIGN_CENTER:
			// Whole pixels keep glyphs aligned with the screen's: a line of 61 in a wrap of 100
			// starts at 19, not 19.5.
			offset.x = floorf((wrap - width) / 2.0f);
			break;
		case ALIGN_JUSTIFY:
		{
			float numspaces = (float) std::count(line.cps.begin(), line.cps.end(), ' ');
			// The check keeps out division by zero and negative spacing. A line of 80 in a wrap of
			// 100 with four spaces gets 5 more for each.
			if (width < wrap && numspaces >= 1)
				extraspacing = (wrap - width) / numspaces;
			else
				extraspacing = 0.0f;
			break;
		}
		case ALIGN_LEFT:
		default:
			break;
		}

		std::vector<DrawCommand> newcommands = generateVertices(line, vertices, extraspacing, offset);

		if (!newcommands.empty())
		{
			auto firstcmd = newcommands.begin();

			// Join with the last command when it draws the same texture right before.
			if (!drawcommands.empty())
			{
				DrawCommand &prevcmd = drawcommands.back();
				// Both conditions are needed, since the commands are sorted by texture and the
				// first one may start in the middle of its line. A command over vertices 0 to 39
				// joins one that starts at 40.
				if (prevcmd.texture == firstcmd->texture && (prevcmd.startvertex + prevcmd.vertexcount) == firstcmd->startvertex)
				{
					drawcommands.back().vertexcount += firstcmd->vertexcount;
					++firstcmd;
				}
			}

			drawcommands.insert(drawcommands.end(), firstcmd, newcommands.end());
		}

		y += getHeight() * getLineHeight();
	}

	if (info != nullptr)
	{
		info->width = toIntSaturated(maxwidth);
		info->height = toIntSaturated(y);
	}

	// The atlas grew under earlier lines: lay everything out again.
	if (cacheid != textureCacheID)
	{
		vertices.clear();
		// The info is already filled in and is not passed on: line widths come from advances and
		// kerning, which a move in the atlas does not change.
		drawcommands = generateVerticesFormatted(text, wrap, align, vertices);
	}

	return drawcommands;
}

void Font::drawVertices(const std::vector<DrawCommand> &drawcommands, GLBuffer &vertices, const Affine2D &t)
{
	int totalverts = 0;
	// The maximum is taken over all commands because their order follows textures, not vertices.
	for (const DrawCommand &cmd : drawcommands)
		totalverts = std::max(cmd.startvertex + cmd.vertexcount, totalverts);

	// The index buffer is replaced only when too small, so shorter texts reuse it. Four vertices
	// make one quad.
	if ((size_t) totalverts / 4 > quadIndices.getSize())
		quadIndices = QuadIndices((size_t) totalverts / 4);

	// What was written goes up before the draw reads it.
	{
		GLBuffer::Bind bind(vertices);
		vertices.unmap();
	}

	const GLuint buffer = vertices.getHandle();
	const GLsizei stride = sizeof(GlyphVertex);
	// Texture coordinates and colours are normalized integers (GL_TRUE), so 65535 and 255 both
	// reach the shader as 1.0; positions are plain floats.
	const OpenGL::Submit::Attribute arrays[] = {
		{ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, stride, buffer, vertices.getPointer(offsetof(GlyphVertex, x))},
		{ATTRIB_TEXCOORD, 2, GL_UNSIGNED_SHORT, GL_TRUE, stride, buffer, vertices.getPointer(offsetof(GlyphVertex, s))},
		{ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, buffer, vertices.getPointer(offsetof(GlyphVertex, color))},
	};

	drawRanges.clear();
	for (const DrawCommand &cmd : drawcommands)
		drawRanges.push_back({cmd.texture, (size_t) cmd.startvertex / 4, (size_t) cmd.vertexcount / 4});

	gl.submit(OpenGL::Submit::ofQuads(arrays, 3, &quadIndices, drawRanges.data(), drawRanges.size(), t));
}

void Font::printv(const Affine2D &t, const std::vector<DrawCommand> &drawcommands, const std::vector<GlyphVertex> &vertices)
{
	if (vertices.empty() || drawcommands.empty())
		return;

	DebugGroup group("Font print");

	static_assert(sizeof(GlyphVertex) == sizeof(BatchGlyphVertex) && offsetof(GlyphVertex, s) == offsetof(BatchGlyphVertex, s)
			&& offsetof(GlyphVertex, color) == offsetof(BatchGlyphVertex, r),
		"a glyph's vertex is gathered as it is laid out");
	for (const DrawCommand &cmd : drawcommands)
	{
		// The commands must come from the same layout as the vertices, since their start and count
		// are used without a range check.
		const GlyphVertex *in = &vertices[(size_t) cmd.startvertex];
		gl.drawGlyphs(cmd.texture, t, reinterpret_cast<const BatchGlyphVertex *>(in), (size_t) cmd.vertexcount / 4);
	}
}

void Font::print(const std::vector<ColoredString> &text, float x, float y, float angle, float sx, float sy, float ox,
	float oy, float kx, float ky)
{
	// Kept from call to call (drawing belongs to the main thread): printing
	// short texts is mostly this.
	static ColoredCodepoints &codepoints = *new ColoredCodepoints;
	// Allocated once and never freed, so no destructor runs at exit. All fonts share these two,
	// and they have to be emptied first because decoding and layout append.
	static std::vector<GlyphVertex> &vertices = *new std::vector<GlyphVertex>;
	emptyScratch(codepoints.cps);
	emptyScratch(codepoints.colors);
	emptyScratch(vertices);
	getCodepointsFromString(text, codepoints);

	std::vector<DrawCommand> drawcommands = generateVertices(codepoints, vertices);

	printv(Affine2D(x, y, angle, sx, sy, ox, oy, kx, ky), drawcommands, vertices);
}

void Font::printf(const std::vector<ColoredString> &text, float x, float y, float wrap, AlignMode align, float angle,
	float sx, float sy, float ox, float oy, float kx, float ky)
{
	ColoredCodepoints codepoints;
	getCodepointsFromString(text, codepoints);

	std::vector<GlyphVertex> vertices;
	std::vector<DrawCommand> drawcommands = generateVerticesFormatted(codepoints, wrap, align, vertices);

	printv(Affine2D(x, y, angle, sx, sy, ox, oy, kx, ky), drawcommands, vertices);
}

// The widest line counts. Splitting on the newline byte is sound in UTF-8, where it never occurs
// inside a longer sequence, and kerning starts afresh on each line.
int Font::getWidth(const std::string &str)
{
	if (str.empty())
		return 0;

	int maxwidth = 0;
	size_t start = 0;
	while (start < str.size())
	{
		size_t end = str.find('\n', start);
		if (end == std::string::npos)
			end = str.size();

		std::vector<uint32_t> codepoints;
		getCodepointsFromString(str.substr(start, end - start), codepoints);

		double width = 0.0;
		uint32_t prevglyph = 0;
		for (uint32_t c : codepoints)
		{
			const Glyph &g = findGlyph(c);
			// Each advance is cut to a whole number before it is added: a spacing of 7 with a
			// kerning of -0.5 counts as 6.
			width += std::trunc((double) g.spacing + getKerning(prevglyph, c));
			prevglyph = c;
		}

		maxwidth = std::max(toIntSaturated(width), maxwidth);
		start = end + 1;
	}

	return maxwidth;
}

int Font::getWidth(char character)
{
	// Through unsigned char first, or a byte such as 0xE9 would be sign-extended where char is
	// signed and ask for a huge code point instead of 233.
	return findGlyph((uint32_t) (unsigned char) character).spacing;
}

// Breaks text greedily, after the last space if the line has one, otherwise before the character
// that overflows. With characters 10 wide and a limit of 40, "ab cd" overflows at d and gives "ab
// " with width 20, then "cd". Results are appended, and widths leave out trailing spaces.
void Font::getWrap(const ColoredCodepoints &codepoints, float wraplimit, std::vector<ColoredCodepoints> &lines,
	std::vector<int> *linewidths)
{
	float width = 0.0f;
	float widthbeforelastspace = 0.0f;
	float widthoftrailingspace = 0.0f;
	uint32_t prevglyph = 0;

	int lastspaceindex = -1;

	Color curcolor = WHITE;
	bool addcurcolor = false;
	int curcolori = -1;
	int endcolori = (int) codepoints.colors.size() - 1;

	ColoredCodepoints wline;

	auto emit = [&](float w) {
		lines.push_back(wline);
		if (linewidths != nullptr)
			linewidths->push_back(toIntSaturated(w));
	};
	auto reset = [&]() {
		// The next line must state its colour again, because each line is laid out alone and would
		// otherwise start white.
		addcurcolor = true;
		width = widthbeforelastspace = widthoftrailingspace = 0.0f;
		prevglyph = 0;
		lastspaceindex = -1;
		wline.cps.clear();
		wline.colors.clear();
	};

	int i = 0;
	while (i < (int) codepoints.cps.size())
	{
		uint32_t c = codepoints.cps[i];

		if (curcolori < endcolori && codepoints.colors[curcolori + 1].index == i)
		{
			curcolor = codepoints.colors[curcolori + 1].color;
			curcolori++;
			addcurcolor = true;
		}

		if (c == '\n')
		{
			// The newline ends the line without being stored, so two in a row give an empty line.
			emit(width - widthoftrailingspace);
			reset();
			i++;
			continue;
		}

		const Glyph &g = findGlyph(c);
		float charwidth = g.spacing + getKerning(prevglyph, c);
		float newwidth = width + charwidth;

		// Wrap the line when it is full; spaces always fit.
		if (c != ' ' && newwidth > wraplimit)
		{
			if (wline.cps.empty())
			{
				// A character wider than the limit keeps a line of its own
				// instead of being lost.
				if (addcurcolor)
					wline.colors.push_back({curcolor, 0});
				wline.cps.push_back(c);
				width = newwidth;
				// Stepping past the character here is what guarantees progress; in the other cases
				// it is tried again on the next line.
				i++;
			}
			else if (lastspaceindex != -1)
			{
				// Back to just after the last space.
				while (!wline.cps.empty() && wline.cps.back() != ' ')
					wline.cps.pop_back();

				// Colour runs that began in the removed word go too, or their indices would point
				// past the end of the line.
				while (!wline.colors.empty() && wline.colors.back().index >= (int) wline.cps.size())
					wline.colors.pop_back();

				// Rewinds to the colour in force at the last space. Runs that start after it are
				// met again as the word is read a second time.
				for (int colori = curcolori; colori >= 0; colori--)
				{
					if (codepoints.colors[colori].index <= lastspaceindex)
					{
						curcolor = codepoints.colors[colori].color;
						curcolori = colori;
						break;
					}
				}

				i = lastspaceindex + 1;
				width = widthbeforelastspace;
			}

			emit(width);
			reset();
			continue;
		}

		// Recorded only at the first of several spaces, so a break leaves the whole run of them
		// out of the width.
		if (prevglyph != ' ' && c == ' ')
			widthbeforelastspace = width;

		width = newwidth;
		prevglyph = c;

		if (addcurcolor)
		{
			wline.colors.push_back({curcolor, (int) wline.cps.size()});
			addcurcolor = false;
		}

		wline.cps.push_back(c);

		if (c == ' ')
		{
			lastspaceindex = i;
			widthoftrailingspace += charwidth;
		}
		else
			widthoftrailingspace = 0.0f;

		i++;
	}

	// Text ending in a newline gets no extra empty line, and empty text gives no lines at all.
	if (!wline.cps.empty())
		emit(width - widthoftrailingspace);
}

// Wraps as above and encodes each line back to UTF-8. Colours are lost, and a trailing space at a
// break stays in the string.
void Font::getWrap(const std::vector<ColoredString> &text, float wraplimit, std::vector<std::string> &lines,
	std::vector<int> *linewidths)
{
	ColoredCodepoints cps;
	getCodepointsFromString(text, cps);

	std::vector<ColoredCodepoints> codepointlines;
	getWrap(cps, wraplimit, codepointlines, linewidths);

	std::string line;
	for (const ColoredCodepoints &codepoints : codepointlines)
	{
		line.clear();
		line.reserve(codepoints.cps.size());
		for (uint32_t codepoint : codepoints.cps)
			utf8::append(codepoint, std::back_inserter(line));
		lines.push_back(line);
	}
}

int Font::getAscent() const
{
	return rasterizers[0]->getAscent();
}

int Font::getDescent() const
{
	return rasterizers[0]->getDescent();
}

bool Font::hasGlyph(uint32_t glyph) const
{
	for (const StrongRef<font::Rasterizer> &r : rasterizers)
	{
		if (r->hasGlyph(glyph))
			return true;
	}
	return false;
}

// Fallbacks count as well. Empty text answers false, and malformed UTF-8 throws.
bool Font::hasGlyphs(const std::string &text) const
{
	if (text.empty())
		return false;

	std::vector<uint32_t> codepoints;
	getCodepointsFromString(text, codepoints);
	for (uint32_t c : codepoints)
	{
		if (!hasGlyph(c))
			return false;
	}
	return true;
}

void Font::setFallbacks(const std::vector<Font *> &fallbacks)
{
	// All are checked before the list is touched, so a refusal leaves the old fallbacks in place.
	// One type is required because the atlas has a single pixel format.
	for (const Font *f : fallbacks)
	{
		if (f->type != type)
			throw Exception("Font fallbacks must be of the same font type.");
	}

	rasterizers.resize(1);

	// Only the own rasterizer of each: fallbacks of fallbacks are not followed.
	for (const Font *f : fallbacks)
		rasterizers.push_back(f->rasterizers[0]);
}

void Font::setFilter(const Texture::Filter &f)
{
	if (!Texture::validateFilter(f, false))
		throw Exception("Invalid texture filter.");

	// Stored as well as applied, so that textures created later get the same filter.
	filter = f;

	for (GLuint texture : textures)
	{
		gl.bindTexture(texture);
		gl.setTextureFilter(filter);
	}
}

// Expects no textures, as in the constructor or after unloadVolatile; with one present,
// createTexture would grow it instead. The new ID tells holders of older vertices to lay them out
// again. Failure is an exception, not false.
bool Font::loadVolatile()
{
	createTexture();
	textureCacheID++;
	return true;
}

// Cached quads name the textures being deleted, so they are forgotten too. Kerning stays, as it
// does not depend on the context, and so does the atlas size, which the next createTexture starts
// from.
void Font::unloadVolatile()
{
	forgetGlyphs();

	for (GLuint texture : textures)
		gl.deleteTexture(texture);
	textures.clear();

	gl.updateTextureMemorySize(textureMemorySize, 0);
	textureMemorySize = 0;
}

StringMap<Font::AlignMode, Font::ALIGN_MAX_ENUM>::Entry Font::alignModeEntries[] =
{
	{"left", ALIGN_LEFT},
	{"right", ALIGN_RIGHT},
	{"center", ALIGN_CENTER},
	{"justify", ALIGN_JUSTIFY},
};
// Must stay below the entries it is built from: statics in one file are initialized in the order
// of their definitions.
StringMap<Font::AlignMode, Font::ALIGN_MAX_ENUM> Font::alignModes(Font::alignModeEntries);

bool Font::getConstant(const char *in, AlignMode &out) { return alignModes.find(in, out); }
bool Font::getConstant(AlignMode in, const char *&out) { return alignModes.find(in, out); }

} // opengl
} // graphics
} // dido
