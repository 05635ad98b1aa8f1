#pragma once

// The draws the state cache has gathered and not yet sent: their vertices,
// through their transforms already, their triangles, and what they share (a
// texture, a kind of vertex, a colour). The cache decides when they go out
// and draws them; this holds them and the rule for what may join.

#include "modules/graphics/Vertex.h"

#include <dido/gltypes.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace dido
{
namespace graphics
{
namespace opengl
{

// A glyph's vertex in gathered draws: laid out as the font's own.
struct BatchGlyphVertex
{
	float x, y;
	uint16_t s, t;
	unsigned char r, g, b, a;
};

class DrawBatch
{
public:
	// Quads and shapes are Vertex, glyphs BatchGlyphVertex, points Vertex
	// drawn as points.
	enum Format { FORMAT_QUADS, FORMAT_GLYPHS, FORMAT_POINTS };
	// How a shape's vertices make triangles: a fan, a strip, or quads of
	// four corners each in a strip's order (top-left, bottom-left,
	// top-right, bottom-right, as every quad of the renderer).
	enum ShapeKind { SHAPE_FAN, SHAPE_STRIP, SHAPE_QUADS };

	static constexpr size_t MAX_QUADS = 4096;
	static constexpr size_t MAX_VERTICES = MAX_QUADS * 4;
	// A strip or fan of n vertices is 3 (n - 2) indices.
	static constexpr size_t MAX_INDICES = MAX_VERTICES * 3;

	// The triangles of a shape of count vertices, as indices.
	static size_t shapeIndexCount(ShapeKind kind, size_t count)
	{
		if (kind == SHAPE_QUADS)
			return count / 4 * 6;
		return count >= 3 ? (count - 2) * 3 : 0;
	}
	// The two triangles of each of quads quads, the first at vertex first:
	// the one corner order of every quad drawn. Written index by index: a
	// triangle made on the stack and copied out is stored in halves and
	// read back whole, which stalls each one.
	template <typename T>
	static void fillQuads(T *out, size_t first, size_t quads)
	{
		for (size_t q = 0; q < quads; q++, out += 6)
		{
			T v = (T) (first + q * 4);
			out[0] = v;
			out[1] = (T) (v + 1);
			out[2] = (T) (v + 2);
			out[3] = (T) (v + 2);
			out[4] = (T) (v + 1);
			out[5] = (T) (v + 3);
		}
	}

	bool empty() const { return vertices == 0; }
	void clear() { vertices = 0; }

	// Whether a draw of that kind can join what is gathered; false: send
	// that first, then start again. The gathered draws were made in the
	// current colour, or carry theirs in their bytes (see changeColor). A
	// draw of another texture joins as a segment of its own (see
	// useTexture). Inline: every gathered draw asks.
	bool joins(Format f, size_t count, size_t nindices, bool own)
	{
		size_t indexed = quadsOnly ? vertices / 4 * 6 : indexCount;
		if (format != f || vertices + count > MAX_VERTICES || indexed + nindices > MAX_INDICES)
			return false;
		return !own || ownColors || carrying || takeOwnColors();
	}
	// The next draws sample tex. The run goes out as one draw per segment
	// of one texture, from one upload of all their vertices: a texture that
	// changes at every draw costs a draw each, as it must, but no more.
	void useTexture(GLuint tex)
	{
		if (tex == segments.back().texture)
			return;
		segments.push_back({tex, (uint32_t) vertices, (uint32_t) (quadsOnly ? vertices / 4 * 6 : indexCount)});
	}
	void start(Format format, GLuint texture, bool ownColors);
	// The drawing colour changes before the next draw. Vertices with colours
	// of their own take the draw's from the constant colour, so they cannot
	// keep theirs; others keep each draw's in their bytes while the bytes
	// give both colours exactly. False: send what is gathered first.
	bool changeColor(bool bytesExact)
	{
		if (carrying)
			return true;
		if (ownColors || !bytesExact)
			return false;
		mixedColors = true;
		return true;
	}
	// A colour the bytes cannot give, or that colours of the vertices' own
	// cannot take: from now on each vertex carries its draw's colour in
	// floats, as GL's constant colour would hold it for the draw alone, so
	// the run goes on and its pixels are those of its draws one by one. The
	// vertices so far were made in runColor.
	void carryColors(const float *runColor);
	bool carriesColors() const { return carrying; }
	// The colour of the draw whose count vertices were just written.
	void writeColors(size_t count, const float *rgba)
	{
		float *out = colors.data() + vertices * 4;
		for (size_t i = 0; i < count; i++, out += 4)
			memcpy(out, rgba, sizeof(float) * 4);
	}
	const float *getColors() const { return colors.data(); }

	// Where the next draw's vertices go, and the bytes they carry for a
	// draw in the colour whose bytes are given.
	template <typename V>
	V *next()
	{
		return (V *) data.data() + vertices;
	}
	const unsigned char *colorBytes(const unsigned char *drawColor) const
	{
		return ownColors || carrying ? WHITE_BYTES : drawColor;
	}

	// Counts the vertices just written, with their triangles.
	void addQuads(size_t quads)
	{
		if (!quadsOnly)
			indexMoreQuads(quads);
		vertices += quads * 4;
	}
	// Inline: every gathered shape counts itself. Most are one quad (a
	// rectangle, a short line): with the count known the loops unroll.
	void addShape(ShapeKind kind, size_t count)
	{
		if (quadsOnly)
			indexQuads();
		if (count == 4)
			writeShape(kind, 4);
		else
			writeShape(kind, count);
	}
	void addPoints(size_t count) { vertices += count; }

	// A run of one texture: its first vertex and, as the whole run is
	// indexed or as quads over the shared indices, its first index.
	struct Segment
	{
		GLuint texture;
		uint32_t firstVertex;
		uint32_t firstIndex;
	};

	Format getFormat() const { return format; }
	const std::vector<Segment> &getSegments() const { return segments; }
	// The draws the run goes out as: one per segment.
	size_t getDrawCount() const { return vertices == 0 ? 0 : segments.size(); }
	// Whether a segment samples tex (a texture about to change or go).
	bool usesTexture(GLuint tex) const
	{
		if (vertices == 0)
			return false;
		for (const Segment &s : segments)
			if (s.texture == tex)
				return true;
		return false;
	}
	size_t getVertexCount() const { return vertices; }
	const unsigned char *getData() const { return data.data(); }
	// Quads alone are drawn over the shared quad indices (one of them as a
	// strip); once a shape joins, every triangle is in these.
	bool isQuadsOnly() const { return quadsOnly; }
	const uint16_t *getIndices() const { return indices.data(); }
	size_t getIndexCount() const { return indexCount; }
	// Whether the draws' colours are in the vertices alone (the constant
	// colour is then white), and whether the vertices carry colours of
	// their own (multiplied by the current colour).
	bool hasMixedColors() const { return mixedColors; }
	bool hasOwnColors() const { return ownColors; }

private:
	static constexpr unsigned char WHITE_BYTES[4] = {255, 255, 255, 255};

	__attribute__((always_inline)) void writeShape(ShapeKind kind, size_t count)
	{
		uint16_t b = (uint16_t) vertices;
		uint16_t *ind = indices.data() + indexCount;
		// In the order GL takes a fan's and a strip's triangles, so the colours
		// across them come out the same.
		if (kind == SHAPE_QUADS)
			fillQuads(ind, b, count / 4);
		else if (kind == SHAPE_FAN)
		{
			for (size_t i = 0; i + 2 < count; i++, ind += 3)
			{
				ind[0] = b;
				ind[1] = (uint16_t) (b + i + 1);
				ind[2] = (uint16_t) (b + i + 2);
			}
		}
		else
		{
			for (size_t i = 0; i + 2 < count; i++, ind += 3)
			{
				ind[0] = (uint16_t) (b + i + (i & 1));
				ind[1] = (uint16_t) (b + i + 1 - (i & 1));
				ind[2] = (uint16_t) (b + i + 2);
			}
		}
		indexCount += shapeIndexCount(kind, count);
		vertices += count;
	}

	// A draw whose vertices carry colours of their own joins draws made in
	// one colour: false when they were made in several.
	bool takeOwnColors();
	// Once a shape joins quads alone, their triangles are indexed too.
	void indexQuads();
	void indexMoreQuads(size_t quads);

	Format format = FORMAT_QUADS;
	// Never empty once started.
	std::vector<Segment> segments;
	size_t vertices = 0;
	bool quadsOnly = true;
	std::vector<uint16_t> indices;
	size_t indexCount = 0;
	bool mixedColors = false;
	bool ownColors = false;
	bool carrying = false;
	std::vector<unsigned char> data;
	// Each vertex's colour while carrying, four floats each.
	std::vector<float> colors;
};

} // opengl
} // graphics
} // dido
