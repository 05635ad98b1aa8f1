// The gathered draws: what joins a run, and sending a run as one GL draw
// with the state and bindings it needs.
#include "OpenGL.h"
// Part of the GL back end: only its sources see the GL loader.
#include <glad/gl.h>
#include "GLBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace dido
{
namespace graphics
{
namespace opengl
{

namespace
{

// One holder keeps the shared index buffer large enough for a full batch.
// Made on the first gathered draw (it needs a context) and kept for the
// process: the buffer is a volatile object and follows the context.
QuadIndices *batchIndices = nullptr;

QuadIndices &sharedQuadIndices()
{
	if (batchIndices == nullptr)
		batchIndices = new QuadIndices(DrawBatch::MAX_QUADS);
	return *batchIndices;
}

const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const Matrix4 IDENTITY;

} // anonymous

const Matrix4 &OpenGL::getDrawTransform() const
{
	return drawingBatch ? IDENTITY : matrices.transform.back();
}

// Inline: every gathered draw begins here.
__attribute__((always_inline)) inline bool OpenGL::beginGather(DrawBatch::Format format, GLuint texture, size_t vertices, size_t indices, bool ownColors)
{
	if (!canGather() || vertices == 0 || vertices > DrawBatch::MAX_VERTICES
		|| indices > DrawBatch::MAX_INDICES)
	{
		flushBatch();
		return false;
	}

	if (!batch.empty())
	{
		if (!batch.joins(format, vertices, indices, ownColors))
			flushBatchNow();
		else
			batch.useTexture(texture);
	}
	if (batch.empty())
	{
		batch.start(format, texture, ownColors);
		batchProgram = state.program;
	}
	return true;
}

namespace
{

// Quads' vertices through a 2D transform; the batch's memory is never the
// caller's. Glyphs carry their own colours; a texture's quad is drawn in the
// draw's.
template <typename V>
__attribute__((always_inline)) inline void quadVertices(V *__restrict out, const Affine2D &m, const V *__restrict src, size_t count, const unsigned char *bytes)
{
	constexpr bool own = std::is_same<V, BatchGlyphVertex>::value;
	// Field by field: a vertex copied whole and then partly written is stored
	// and read back in pieces, which stalls every vertex (five times slower).
	for (size_t i = 0; i < count; i++, src++, out++)
	{
		float x = src->x, y = src->y;
		out->x = m.a * x + m.c * y + m.tx;
		out->y = m.b * x + m.d * y + m.ty;
		out->s = src->s;
		out->t = src->t;
		memcpy(&out->r, own ? &src->r : bytes, 4);
	}
}

// Points through a 2D transform into whole vertices (stored at once, so the
// compiler keeps one loop), in one colour or each in its own.
template <bool own>
__attribute__((always_inline)) inline void untexturedVertices(Vertex *__restrict out, const Affine2D &m, const float *__restrict coords, size_t count, const unsigned char *__restrict colors)
{
	for (const float *end = coords + count * 2; coords != end; out++, coords += 2, colors += own ? 4 : 0)
	{
		float x = coords[0], y = coords[1];
		Vertex v;
		v.x = m.a * x + m.c * y + m.tx;
		v.y = m.b * x + m.d * y + m.ty;
		v.s = 0.0f;
		v.t = 0.0f;
		memcpy(&v.r, colors, 4);
		*out = v;
	}
}

} // anonymous

template <typename V>
bool OpenGL::gatherQuadsOf(DrawBatch::Format format, GLuint texture, const Affine2D &t, const V *in, size_t quads)
{
	constexpr bool own = std::is_same<V, BatchGlyphVertex>::value;
	DIDO_ASSERT(own == (format == DrawBatch::FORMAT_GLYPHS), "glyph vertices are gathered as glyphs");
	Affine2D m = matrices.transform.back().times2D(t);
	while (quads > 0)
	{
		// A shader or context that cannot gather refuses the first part.
		size_t n = std::min(quads, DrawBatch::MAX_QUADS);
		if (!beginGather(format, texture, n * 4, n * 6, own))
			return false;

		V *out = batch.next<V>();
		const unsigned char *bytes = batch.colorBytes(state.color.bytes);
		// Most draws are one quad: with the count known the loop unrolls.
		if (n == 1)
			quadVertices(out, m, in, 4, bytes);
		else
			quadVertices(out, m, in, n * 4, bytes);
		in += n * 4;
		if (batch.carriesColors())
			batch.writeColors(n * 4, state.color.rgba);
		batch.addQuads(n);
		quads -= n;
	}
	return true;
}

__attribute__((always_inline)) inline bool OpenGL::gatherQuads(GLuint texture, const Affine2D &t, const Vertex *v, size_t quads)
{
	return gatherQuadsOf(DrawBatch::FORMAT_QUADS, texture, t, v, quads);
}

__attribute__((always_inline)) inline bool OpenGL::gatherGlyphs(GLuint texture, const Affine2D &t, const BatchGlyphVertex *v, size_t quads)
{
	return gatherQuadsOf(DrawBatch::FORMAT_GLYPHS, texture, t, v, quads);
}

// Inline into both callers: it is most of a shape's cost.
__attribute__((always_inline)) inline bool OpenGL::gatherUntextured(DrawBatch::Format format, size_t indices, const float *coords, size_t count, const unsigned char *colors)
{
	if (!beginGather(format, state.defaultTexture, count, indices, colors != nullptr))
		return false;

	Affine2D m = matrices.transform.back().get2D();
	Vertex *out = batch.next<Vertex>();
	if (colors != nullptr)
		untexturedVertices<true>(out, m, coords, count, colors);
	else
	{
		const unsigned char *bytes = batch.colorBytes(state.color.bytes);
		// A rectangle's or a short line's four points: the loop unrolls.
		if (count == 4)
			untexturedVertices<false>(out, m, coords, 4, bytes);
		else
			untexturedVertices<false>(out, m, coords, count, bytes);
	}
	if (batch.carriesColors())
		batch.writeColors(count, state.color.rgba);
	return true;
}

__attribute__((always_inline)) inline bool OpenGL::gatherShape(DrawBatch::ShapeKind kind, const float *coords, size_t count, const unsigned char *colors)
{
	// A refused shape is drawn by the caller, after what was gathered.
	size_t indices = DrawBatch::shapeIndexCount(kind, count);
	if (indices == 0)
	{
		flushBatch();
		return false;
	}
	if (!gatherUntextured(DrawBatch::FORMAT_QUADS, indices, coords, count, colors))
		return false;
	batch.addShape(kind, count);
	return true;
}

__attribute__((always_inline)) inline bool OpenGL::gatherPoints(const float *coords, size_t count, const unsigned char *colors)
{
	if (!gatherUntextured(DrawBatch::FORMAT_POINTS, 0, coords, count, colors))
		return false;
	batch.addPoints(count);
	return true;
}

void OpenGL::drawQuads(GLuint texture, const Affine2D &t, const Vertex *v, size_t quads)
{
	if (!gatherQuads(texture, t, v, quads))
		drawQuadsOfAlone(texture, t, v, quads);
}

void OpenGL::drawGlyphs(GLuint texture, const Affine2D &t, const BatchGlyphVertex *v, size_t quads)
{
	if (!gatherGlyphs(texture, t, v, quads))
		drawQuadsOfAlone(texture, t, v, quads);
}

void OpenGL::drawQuadsAlone(GLuint texture, const Affine2D &t, const Vertex *v, size_t quads)
{
	drawQuadsOfAlone(texture, t, v, quads);
}

void OpenGL::drawShape(DrawBatch::ShapeKind kind, const float *coords, size_t count, const unsigned char *colors)
{
	if (gatherShape(kind, coords, count, colors))
		return;
	GLenum mode = kind == DrawBatch::SHAPE_FAN ? GL_TRIANGLE_FAN : kind == DrawBatch::SHAPE_STRIP ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
	drawUntexturedAlone(mode, coords, count, colors);
}

void OpenGL::drawPoints(const float *coords, size_t count, const unsigned char *colors)
{
	if (!gatherPoints(coords, count, colors))
		drawUntexturedAlone(GL_POINTS, coords, count, colors);
}

// Quads drawn alone, a run's worth at a time: point(first) sets the arrays
// at the run's first quad, which goes as a strip when alone, else over the
// shared quad indices.
template <typename F>
void OpenGL::drawQuadRuns(size_t quads, F point)
{
	GLuint callerElements = state.boundBuffers[1];
	for (size_t first = 0; first < quads; first += DrawBatch::MAX_QUADS)
	{
		size_t n = std::min(quads - first, DrawBatch::MAX_QUADS);
		point(first);
		if (n == 1)
		{
			drawArrays(GL_TRIANGLE_STRIP, 0, 4);
			continue;
		}
		QuadIndices &indices = sharedQuadIndices();
		bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.getBuffer()->getHandle());
		drawElements(GL_TRIANGLES, (GLsizei) indices.getIndexCount(n), indices.getType(QuadIndices::maxSizeMade()), indices.getPointer(0));
	}
	if (state.boundBuffers[1] != callerElements)
		bindBuffer(GL_ELEMENT_ARRAY_BUFFER, callerElements);
}

// Quads alone: GL transforms them.
template <typename V>
void OpenGL::drawQuadsOfAlone(GLuint texture, const Affine2D &t, const V *v, size_t quads)
{
	constexpr bool glyphs = std::is_same<V, BatchGlyphVertex>::value;
	if (quads == 0 || !contextInitialized)
		return;
	flushBatch();
	DebugGroup group("Quads draw");
	TransformScope transform(t);
	// The drawable's texture is on unit 0, as a shader's own are on the others.
	if (state.curTextureUnit != 0)
		setTextureUnit(0);
	bindTexture(texture);
	useVertexAttribArrays(ATTRIBFLAG_POS | ATTRIBFLAG_TEXCOORD | (glyphs ? ATTRIBFLAG_COLOR : 0));
	prepareDraw();

	drawQuadRuns(quads, [&](size_t first) {
		const V *in = v + first * 4;
		setVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, sizeof(V), &in->x);
		if (glyphs)
		{
			setVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_UNSIGNED_SHORT, GL_TRUE, sizeof(V), &in->s);
			setVertexAttribPointer(ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), &reinterpret_cast<const BatchGlyphVertex *>(in)->r);
		}
		else
			setVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, sizeof(V), &in->s);
	});
}

// Shapes and points alone: GL transforms them; GL_TRIANGLES stands for
// quads of four corners each.
void OpenGL::drawUntexturedAlone(GLenum mode, const float *coords, size_t count, const unsigned char *colors)
{
	if (count == 0 || !contextInitialized)
		return;
	flushBatch();
	DebugGroup group("Shape draw");
	bindTexture(state.defaultTexture);
	useVertexAttribArrays(ATTRIBFLAG_POS | (colors != nullptr ? ATTRIBFLAG_COLOR : 0));
	prepareDraw();

	auto point = [&](size_t first) {
		if (colors != nullptr)
			setVertexAttribPointer(ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors + first * 16);
		setVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, 0, coords + first * 8);
	};
	if (mode == GL_TRIANGLES)
		drawQuadRuns(count / 4, point);
	else
	{
		point(0);
		drawArrays(mode, 0, (GLsizei) count);
	}
}

void OpenGL::submit(const Submit &draw)
{
	if (draw.rangeCount == 0 || !contextInitialized)
		return;
	// What was gathered goes out first, with the bindings and state it was
	// gathered under; only then is anything of this draw's set.
	flushBatch();

	TransformScope transform(draw.transform);
	// The drawable's texture is on unit 0, as a shader's own are on the others.
	if (state.curTextureUnit != 0)
		setTextureUnit(0);

	GLuint callerArray = state.boundBuffers[0], callerElements = state.boundBuffers[1];
	uint32_t arrays = 0;
	for (size_t i = 0; i < draw.attributeCount; i++)
	{
		const Submit::Attribute &a = draw.attributes[i];
		bindBuffer(GL_ARRAY_BUFFER, a.buffer);
		setVertexAttribPointer(a.location, a.components, a.type, a.normalized, a.stride, a.pointer);
		if (a.location < 32)
			arrays |= 1u << a.location;
	}
	setAttribArrays(arrays);

	GLenum indexType = draw.indexType;
	const char *indexBase = static_cast<const char *>(draw.indexBase);
	size_t indexSize = 0;
	if (draw.indices == Submit::INDICES_BUFFER)
	{
		bindBuffer(GL_ELEMENT_ARRAY_BUFFER, draw.indexBuffer);
		indexSize = indexType == GL_UNSIGNED_INT ? 4 : indexType == GL_UNSIGNED_SHORT ? 2 : 1;
	}
	else if (draw.indices == Submit::INDICES_QUADS)
	{
		bindBuffer(GL_ELEMENT_ARRAY_BUFFER, draw.quads->getBuffer()->getHandle());
		indexType = draw.quads->getType(QuadIndices::maxSizeMade());
		indexBase = static_cast<const char *>(draw.quads->getPointer(0));
		indexSize = draw.quads->getElementSize();
	}

	prepareDraw();

	for (size_t i = 0; i < draw.rangeCount; i++)
	{
		const Submit::Range &r = draw.ranges[i];
		if (r.count == 0)
			continue;
		bindTexture(r.texture);
		if (draw.indices == Submit::INDICES_NONE)
			drawArrays(draw.primitive, (GLint) r.first, (GLsizei) r.count);
		else if (draw.indices == Submit::INDICES_BUFFER)
			drawElements(draw.primitive, (GLsizei) r.count, indexType, indexBase + r.first * indexSize);
		else
			drawElements(draw.primitive, (GLsizei) (r.count * 6), indexType, indexBase + r.first * 6 * indexSize);
	}

	if (state.boundBuffers[0] != callerArray)
		bindBuffer(GL_ARRAY_BUFFER, callerArray);
	if (state.boundBuffers[1] != callerElements)
		bindBuffer(GL_ELEMENT_ARRAY_BUFFER, callerElements);
}

void OpenGL::flushBatchNow()
{
	size_t vertices = batch.getVertexCount();
	// Anything the draw itself calls finds nothing gathered.
	batch.clear();
	if (vertices == 0 || !contextInitialized)
		return;

	// Each segment binds its texture on unit 0 as it goes out.
	const std::vector<DrawBatch::Segment> &segments = batch.getSegments();
	if (state.curTextureUnit != 0)
		setTextureUnit(0);

	// One colour for the whole draw goes as the constant colour, as a single
	// draw sends it; several ride in the vertices over a white one.
	bool carried = batch.carriesColors();
	bool colors = batch.hasMixedColors() || batch.hasOwnColors() || carried;
	uint32_t arrays = ATTRIBFLAG_POS | ATTRIBFLAG_TEXCOORD | (colors ? ATTRIBFLAG_COLOR : 0) |
		(carried ? ATTRIBFLAG_CONSTANTCOLOR : 0);
	setAttribArrays(arrays);

	// The vertices go from the stream buffer. Points, or quads each a strip
	// of its own, whose vertices land a whole number of vertices after where
	// the arrays point already draw from there, with no pointer set.
	bool glyphs = batch.getFormat() == DrawBatch::FORMAT_GLYPHS;
	bool points = batch.getFormat() == DrawBatch::FORMAT_POINTS;
	const size_t stride = glyphs ? sizeof(BatchGlyphVertex) : sizeof(Vertex);
	const size_t bytes = vertices * stride;
	// Carried colours follow the vertices, on floats' alignment.
	const size_t colorsAt = (bytes + 15) & ~(size_t) 15;
	const size_t colorBytes = carried ? vertices * 4 * sizeof(float) : 0;
	bool strips = batch.isQuadsOnly() && !points && vertices == segments.size() * 4;
	bool fromFirst = !carried && (points || strips);
	if (state.batchPointersGlyphs != glyphs)
		state.batchPointers = 0;
	uint32_t pointed = arrays & ~ATTRIBFLAG_CONSTANTCOLOR;
	bool reuse = fromFirst && (pointed & ~state.batchPointers) == 0;

	// A caller may be in the middle of writing a buffer of its own: what it
	// bound comes back after the draw.
	GLuint callerArray = state.boundBuffers[0], callerElements = state.boundBuffers[1];
	size_t at = streamVertices.place(colorBytes != 0 ? colorsAt + colorBytes : bytes,
		reuse ? state.batchPointerBase : StreamBuffer::NO_BASE, stride, 16);
	streamVertices.write(at, batch.getData(), bytes);
	if (colorBytes != 0)
		streamVertices.write(at + colorsAt, batch.getColors(), colorBytes);

	GLint first = 0;
	if (reuse && at >= state.batchPointerBase && (at - state.batchPointerBase) % stride == 0)
		first = (GLint) ((at - state.batchPointerBase) / stride);
	else
	{
		const char *data = reinterpret_cast<const char *>(at);
		glVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, (GLsizei) stride, data);
		if (glyphs)
			glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_UNSIGNED_SHORT, GL_TRUE, (GLsizei) stride, data + offsetof(BatchGlyphVertex, s));
		else
			glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, (GLsizei) stride, data + offsetof(Vertex, s));
		if (pointed & ATTRIBFLAG_COLOR)
			glVertexAttribPointer(ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, (GLsizei) stride,
				data + (glyphs ? offsetof(BatchGlyphVertex, r) : offsetof(Vertex, r)));
		state.batchPointers = pointed;
		state.batchPointerBase = at;
		state.batchPointersGlyphs = glyphs;
	}
	if (carried)
		glVertexAttribPointer(ATTRIB_CONSTANTCOLOR, 4, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const char *>(at + colorsAt));

	const float *color = batch.hasMixedColors() || carried ? WHITE : state.color.rgba;

	// The vertices are through their transforms already: the shader takes
	// the projection alone. Names another thread dropped are deleted after
	// the draw: a texture gathered here may be one of them.
	drawingBatch = true;
	prepareDrawState();
	drawingBatch = false;

	// Indexed runs draw from the index stream; quads (but a lone one, drawn
	// as a strip) over the shared quad indices.
	bool indexed = !points && !batch.isQuadsOnly();
	size_t indexCount = indexed ? batch.getIndexCount() : vertices / 4 * 6;
	size_t indicesAt = 0;
	if (indexed)
	{
		size_t indexBytes = indexCount * sizeof(uint16_t);
		indicesAt = streamIndices.place(indexBytes, StreamBuffer::NO_BASE, 1, 4);
		streamIndices.write(indicesAt, batch.getIndices(), indexBytes);
	}
	QuadIndices *quads = nullptr;
	for (size_t i = 0; i < segments.size(); i++)
	{
		const DrawBatch::Segment &seg = segments[i];
		bool last = i + 1 == segments.size();
		size_t count = (last ? vertices : segments[i + 1].firstVertex) - seg.firstVertex;
		size_t indexEnd = last ? indexCount : segments[i + 1].firstIndex;
		bindTexture(seg.texture);
		if (points)
			drawArraysIn(color, GL_POINTS, first + (GLint) seg.firstVertex, (GLsizei) count);
		else if (indexed)
			drawElementsIn(color, GL_TRIANGLES, (GLsizei) (indexEnd - seg.firstIndex), GL_UNSIGNED_SHORT,
				reinterpret_cast<const char *>(indicesAt + seg.firstIndex * sizeof(uint16_t)));
		else if (count == 4)
			drawArraysIn(color, GL_TRIANGLE_STRIP, first + (GLint) seg.firstVertex, 4);
		else
		{
			if (quads == nullptr)
			{
				quads = &sharedQuadIndices();
				bindBuffer(GL_ELEMENT_ARRAY_BUFFER, quads->getBuffer()->getHandle());
			}
			drawElementsIn(color, GL_TRIANGLES, (GLsizei) (indexEnd - seg.firstIndex), quads->getType(QuadIndices::maxSizeMade()),
				quads->getPointer(seg.firstIndex * quads->getElementSize()));
		}
	}
	// Most callers had nothing bound: compared here, most runs make no call.
	if (state.boundBuffers[0] != callerArray)
		bindBuffer(GL_ARRAY_BUFFER, callerArray);
	if (state.boundBuffers[1] != callerElements)
		bindBuffer(GL_ELEMENT_ARRAY_BUFFER, callerElements);

	flushDeferredDeletes();
}

void OpenGL::flushIfIndexBuffer(GLenum target, GLuint buffer)
{
	if (batch.empty() || batchIndices == nullptr || batchIndices->getBuffer()->getHandle() != buffer)
		return;
	// Sending leaves the caller's bindings as they were: the write goes to
	// the buffer still.
	(void) target;
	flushBatch();
}

} // opengl
} // graphics
} // dido
