#pragma once

#include "Font.h"
#include "GLBuffer.h"
#include "modules/graphics/Drawable.h"
#include "common/Matrix.h"

#include <memory>
#include <vector>

namespace dido
{
namespace graphics
{
namespace opengl
{

// Text laid out once and kept on the GPU: entries of coloured text, each
// plain or wrapped and aligned, optionally under its own transform.
class Text : public Drawable
{
public:
	Text(Font *font, const std::vector<Font::ColoredString> &text = {});
	virtual ~Text();

	void set(const std::vector<Font::ColoredString> &text);
	void set(const std::vector<Font::ColoredString> &text, float wrap, Font::AlignMode align);
	void set();

	int add(const std::vector<Font::ColoredString> &text, float x, float y, float angle, float sx, float sy,
		float ox, float oy, float kx, float ky);
	int addf(const std::vector<Font::ColoredString> &text, float wrap, Font::AlignMode align, float x, float y,
		float angle, float sx, float sy, float ox, float oy, float kx, float ky);

	void clear();

	void draw(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky) override;

	void setFont(Font *f);
	Font *getFont() const { return font.get(); }

	// A negative index means the last entry; 0 for an entry that does not exist.
	int getWidth(int index = -1) const;
	int getHeight(int index = -1) const;

private:
	struct TextData
	{
		Font::ColoredCodepoints codepoints;
		float wrap;
		Font::AlignMode align;
		Font::TextInfo textInfo;
		bool useMatrix;
		bool appendVertices;
		Matrix3 matrix;
	};

	void uploadVertices(const std::vector<Font::GlyphVertex> &vertices, size_t vertoffset);
	void regenerateVertices();
	void addTextData(const TextData &s);

	StrongRef<Font> font;
	std::unique_ptr<GLBuffer> vertexBuffer;
	std::vector<Font::DrawCommand> drawCommands;
	std::vector<TextData> textData;
	size_t vertexOffset;
	uint32_t textureCacheID;
};

} // opengl
} // graphics
} // dido
