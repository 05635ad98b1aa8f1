#pragma once

#include "OpenGL.h"
#include "GLBuffer.h"
#include "modules/graphics/Graphics.h"
#include "modules/graphics/Texture.h"
#include "modules/graphics/Volatile.h"
#include "modules/font/Rasterizer.h"
#include "common/Matrix.h"
#include "common/StringMap.h"
#include "common/StrongRef.h"
#include "common/Vector.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace dido
{
namespace graphics
{
namespace opengl
{

// Glyphs of a rasterizer as textured quads: each code point is rasterized
// once, packed into an atlas of textures, and laid out from there.
class Font : public Object, public Volatile
{
public:
	enum FontType
	{
		FONT_TRUETYPE,
		FONT_IMAGE
	};

	enum AlignMode
	{
		ALIGN_LEFT,
		ALIGN_CENTER,
		ALIGN_RIGHT,
		ALIGN_JUSTIFY,
		ALIGN_MAX_ENUM
	};

	// The vertex of all text drawing: 16 bytes.
	struct GlyphVertex
	{
		float x, y;
		uint16_t s, t;
		Color color;
	};

	struct DrawCommand
	{
		GLuint texture;
		int startvertex;
		int vertexcount;
	};

	struct ColoredString
	{
		std::string str;
		Color color;
	};

	struct IndexedColor
	{
		Color color;
		int index;
	};

	struct ColoredCodepoints
	{
		std::vector<uint32_t> cps;
		std::vector<IndexedColor> colors;
	};

	struct TextInfo
	{
		int width;
		int height;
	};

	// Live fonts; a Lua thread may drop the last reference to one.
	static std::atomic<int> fontCount;

	Font(font::Rasterizer *r, const Texture::Filter &filter);
	virtual ~Font();

	float getHeight() const { return (float) height; }
	float getLineHeight() const { return lineHeight; }
	void setLineHeight(float h) { lineHeight = h; }
	int getAscent() const;
	int getDescent() const;
	float getBaseline() const;

	bool hasGlyph(uint32_t glyph) const;
	bool hasGlyphs(const std::string &text) const;

	void setFallbacks(const std::vector<Font *> &fallbacks);
	void setFilter(const Texture::Filter &f);
	const Texture::Filter &getFilter() const { return filter; }
	FontType getType() const { return type; }

	uint32_t getTextureCacheID() const { return textureCacheID; }

	static void getCodepointsFromString(const std::string &str, std::vector<uint32_t> &out);
	static void getCodepointsFromString(const std::vector<ColoredString> &strs, ColoredCodepoints &out);

	std::vector<DrawCommand> generateVertices(const ColoredCodepoints &codepoints, std::vector<GlyphVertex> &vertices,
		float extra_spacing = 0.0f, Vector offset = Vector(), TextInfo *info = nullptr);
	std::vector<DrawCommand> generateVertices(const std::string &text, std::vector<GlyphVertex> &vertices,
		float extra_spacing = 0.0f, Vector offset = Vector(), TextInfo *info = nullptr);
	std::vector<DrawCommand> generateVerticesFormatted(const ColoredCodepoints &text, float wrap, AlignMode align,
		std::vector<GlyphVertex> &vertices, TextInfo *info = nullptr);

	int getWidth(const std::string &str);
	int getWidth(char character);

	void getWrap(const ColoredCodepoints &codepoints, float wraplimit, std::vector<ColoredCodepoints> &lines,
		std::vector<int> *linewidths = nullptr);
	void getWrap(const std::vector<ColoredString> &text, float wraplimit, std::vector<std::string> &lines,
		std::vector<int> *linewidths = nullptr);

	// Glyph vertices laid out by this font, from a GL buffer of them, under t.
	void drawVertices(const std::vector<DrawCommand> &drawcommands, GLBuffer &vertices, const Affine2D &t);
	void printv(const Affine2D &t, const std::vector<DrawCommand> &drawcommands, const std::vector<GlyphVertex> &vertices);
	void print(const std::vector<ColoredString> &text, float x, float y, float angle, float sx, float sy, float ox,
		float oy, float kx, float ky);
	void printf(const std::vector<ColoredString> &text, float x, float y, float wrap, AlignMode align, float angle,
		float sx, float sy, float ox, float oy, float kx, float ky);

	bool loadVolatile() override;
	void unloadVolatile() override;

	static bool getConstant(const char *in, AlignMode &out);
	static bool getConstant(AlignMode in, const char *&out);

private:
	struct Glyph
	{
		GLuint texture;
		int spacing;
		GlyphVertex vertices[4];
	};

	void getNextTextureSize(int &width, int &height) const;
	GLenum getTextureFormat(FontType fonttype, GLenum *internalformat = nullptr) const;
	void createTexture();
	font::Rasterizer *getRasterizerFor(uint32_t glyph) const;
	font::GlyphData *getRasterizerGlyphData(uint32_t glyph);
	const Glyph &addGlyph(uint32_t glyph);
	const Glyph &findGlyph(uint32_t glyph);
	float getKerning(uint32_t leftglyph, uint32_t rightglyph);
	int maxTextureSide() const;

	std::vector<StrongRef<font::Rasterizer>> rasterizers;
	int height;
	float lineHeight;
	int textureWidth;
	int textureHeight;
	std::vector<GLuint> textures;
	std::unordered_map<uint32_t, Glyph> glyphs;
	Glyph unplacedGlyph;
	std::unordered_map<uint64_t, float> kerning;
	// Most text is made of the first code points: their glyphs (into
	// glyphs, null when not placed) and pairs' kerning (NaN when not asked
	// yet) are found without hashing, a lookup a glyph.
	static const uint32_t DIRECT_GLYPHS = 128;
	const Glyph *directGlyphs[DIRECT_GLYPHS] = {};
	std::vector<float> directKerning;
	void forgetGlyphs();
	float findKerning(uint32_t leftglyph, uint32_t rightglyph);
	FontType type;
	Texture::Filter filter;
	int textureX, textureY;
	int rowHeight;
	bool useSpacesAsTab;
	QuadIndices quadIndices;
	// A text's commands as the back end draws them, kept between draws.
	std::vector<OpenGL::Submit::Range> drawRanges;
	uint32_t textureCacheID;
	size_t textureMemorySize;

	static const int TEXTURE_PADDING = 1;
	static const int SPACES_PER_TAB = 4;

	static StringMap<AlignMode, ALIGN_MAX_ENUM>::Entry alignModeEntries[];
	static StringMap<AlignMode, ALIGN_MAX_ENUM> alignModes;
};

static_assert(sizeof(Font::GlyphVertex) == 16, "text vertices are fed to GL with a stride of 16");

} // opengl
} // graphics
} // dido
