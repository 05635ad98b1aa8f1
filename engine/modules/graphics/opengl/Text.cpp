/*
 * Lays out text through the font, appends the vertices to one growing buffer and keeps draw
 * commands that point into it. Setting and adding text both end in addTextData(), which also
 * stores the source text, because a change of the font's atlas means laying out every entry anew.
 * textureCacheID records the atlas state the vertices were made for; draw() compares it with the
 * font's and calls regenerateVertices() first when they differ.
 */
#include "Text.h"
#include "common/Exception.h"

#include <algorithm>
#include <cstring>

namespace dido
{
namespace graphics
{
namespace opengl
{

Text::Text(Font *f, const std::vector<Font::ColoredString> &text)
	: font(f)
	, vertexOffset(0)
	, textureCacheID((uint32_t) -1)
{
	set(text);
}

Text::~Text()
{
}

void Text::uploadVertices(const std::vector<Font::GlyphVertex> &vertices, size_t vertoffset)
{
	if (vertices.empty())
		return;

	// The offset comes in vertices and becomes bytes here.
	size_t offset = vertoffset * sizeof(Font::GlyphVertex);
	size_t datasize = vertices.size() * sizeof(Font::GlyphVertex);

	// Grows by half again when full; the old contents move over.
	if (!vertexBuffer || offset + datasize > vertexBuffer->getSize())
	{
		// A 200-byte buffer that has to hold 250 bytes becomes one of 375.
		size_t newsize = size_t((offset + datasize) * 1.5);
		if (vertexBuffer)
			newsize = std::max(size_t(vertexBuffer->getSize() * 1.5), newsize);

		std::unique_ptr<GLBuffer> newbuffer(new GLBuffer(newsize, nullptr, GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW));

		if (vertexBuffer)
		{
			GLBuffer::Bind bind(*newbuffer);
			void *olddata = vertexBuffer->map();
			newbuffer->fill(0, vertexBuffer->getSize(), olddata);
		}

		vertexBuffer = std::move(newbuffer);
	}

	uint8_t *bufferdata = (uint8_t *) vertexBuffer->map();
	memcpy(bufferdata + offset, &vertices[0], datasize);
	// The upload happens at the next draw's unmap.
}

void Text::regenerateVertices()
{
	if (textureCacheID == font->getTextureCacheID())
		return;

	// Copies are needed because clear() empties the members and addTextData() refills them during
	// the loop; they also serve to restore the state on failure.
	std::vector<TextData> textdata = textData;
	std::vector<Font::DrawCommand> commands = drawCommands;
	size_t offset = vertexOffset;

	// This also takes the font's present cache ID, so the addTextData() calls below come back here
	// only if the atlas changes again.
	clear();

	try
	{
		for (const TextData &t : textdata)
			addTextData(t);
	}
	catch (...)
	{
		// A failed layout keeps the entries there were; they are laid out again later.
		textData = textdata;
		drawCommands = commands;
		vertexOffset = offset;
		// The entries are no longer tied to an atlas state, so the next draw() tries the layout
		// again.
		textureCacheID = (uint32_t) -1;
		throw;
	}

	textureCacheID = font->getTextureCacheID();
}

void Text::addTextData(const TextData &t)
{
	std::vector<Font::GlyphVertex> vertices;
	std::vector<Font::DrawCommand> newcommands;

	Font::TextInfo textinfo;

	// Only formatted text has a wrap and an alignment.
	if (t.align == Font::ALIGN_MAX_ENUM)
		newcommands = font->generateVertices(t.codepoints, vertices, 0.0f, Vector(0.0f, 0.0f), &textinfo);
	else
		newcommands = font->generateVerticesFormatted(t.codepoints, t.wrap, t.align, vertices, &textinfo);

	// The transform is baked into the vertices, while textinfo keeps the size measured without it.
	if (t.useMatrix && !vertices.empty())
	{
		const float *m = t.matrix.getElements();
		for (Font::GlyphVertex &v : vertices)
		{
			float x = v.x, y = v.y;
			v.x = m[0] * x + m[3] * y + m[6];
			v.y = m[1] * x + m[4] * y + m[7];
		}
	}

	size_t voffset = vertexOffset;

	// The old entries go only once the new layout is done, so a layout that throws leaves them in
	// place.
	if (!t.appendVertices)
	{
		voffset = 0;
		drawCommands.clear();
		textData.clear();
	}

	uploadVertices(vertices, voffset);

	if (!newcommands.empty())
	{
		// The font counts from the start of this entry's own vertices, which begin at voffset in
		// the buffer.
		for (Font::DrawCommand &cmd : newcommands)
			cmd.startvertex += (int) voffset;

		auto firstcmd = newcommands.begin();

		// Join with the last command when it draws the same texture right before.
		if (!drawCommands.empty())
		{
			Font::DrawCommand &prevcmd = drawCommands.back();
			if (prevcmd.texture == firstcmd->texture && (prevcmd.startvertex + prevcmd.vertexcount) == firstcmd->startvertex)
			{
				// A command at vertex 0 with 8 vertices and one at vertex 8 with 4 become a single
				// command of 12.
				drawCommands.back().vertexcount += firstcmd->vertexcount;
				++firstcmd;
			}
		}

		drawCommands.insert(drawCommands.end(), firstcmd, newcommands.end());
	}

	vertexOffset = voffset + vertices.size();

	// Stored before the check below, since regenerateVertices() rebuilds from textData alone.
	textData.push_back(t);
	textData.back().textInfo = textinfo;

	// The atlas grew while laying out: everything again.
	if (font->getTextureCacheID() != textureCacheID)
		regenerateVertices();
}

void Text::set(const std::vector<Font::ColoredString> &text)
{
	set(text, -1.0f, Font::ALIGN_MAX_ENUM);
}

void Text::set(const std::vector<Font::ColoredString> &text, float wrap, Font::AlignMode align)
{
	// A single empty string counts as no text and leaves no entry behind.
	if (text.empty() || (text.size() == 1 && text[0].str.empty()))
		return clear();

	Font::ColoredCodepoints codepoints;
	Font::getCodepointsFromString(text, codepoints);

	addTextData({codepoints, wrap, align, {}, false, false, Matrix3()});
}

void Text::set()
{
	clear();
}

int Text::add(const std::vector<Font::ColoredString> &text, float x, float y, float angle, float sx, float sy,
	float ox, float oy, float kx, float ky)
{
	// ALIGN_MAX_ENUM marks plain text, for which the layout does not use the wrap of -1.
	return addf(text, -1.0f, Font::ALIGN_MAX_ENUM, x, y, angle, sx, sy, ox, oy, kx, ky);
}

int Text::addf(const std::vector<Font::ColoredString> &text, float wrap, Font::AlignMode align, float x, float y,
	float angle, float sx, float sy, float ox, float oy, float kx, float ky)
{
	Font::ColoredCodepoints codepoints;
	Font::getCodepointsFromString(text, codepoints);

	Matrix3 m(x, y, angle, sx, sy, ox, oy, kx, ky);

	addTextData({codepoints, wrap, align, {}, true, true, m});

	// The index fits getWidth() and getHeight() until the text is cleared or set again.
	return (int) textData.size() - 1;
}

// The vertex buffer is kept for later text; with no draw commands left, draw() returns before
// using it.
void Text::clear()
{
	textData.clear();
	drawCommands.clear();
	textureCacheID = font->getTextureCacheID();
	vertexOffset = 0;
}

void Text::setFont(Font *f)
{
	font.set(f);

	// Every entry is laid out again with the new font.
	textureCacheID = (uint32_t) -1;
	regenerateVertices();
}

int Text::getWidth(int index) const
{
	// With no entries this gives index 0, which the next check turns into a width of 0.
	if (index < 0)
		index = std::max((int) textData.size() - 1, 0);

	if (index >= (int) textData.size())
		return 0;

	return textData[index].textInfo.width;
}

int Text::getHeight(int index) const
{
	if (index < 0)
		index = std::max((int) textData.size() - 1, 0);

	if (index >= (int) textData.size())
		return 0;

	return textData[index].textInfo.height;
}

void Text::draw(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky)
{
	if (!vertexBuffer || drawCommands.empty())
		return;

	DebugGroup group("Text object draw");

	// The font's atlas changed under the vertices.
	if (font->getTextureCacheID() != textureCacheID)
		regenerateVertices();

	font->drawVertices(drawCommands, *vertexBuffer, Affine2D(x, y, angle, sx, sy, ox, oy, kx, ky));
}

} // opengl
} // graphics
} // dido
