// Draws gathered into one: consecutive quads, shapes or points of one texture
// and vertex kind, transformed here, sent as one draw.
#include "OpenGL.h"
#include "GLBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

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

const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const unsigned char WHITE_BYTES[4] = {255, 255, 255, 255};
const Matrix4 IDENTITY;

// A quad's two triangles over its corners in a strip's order.
void quadIndices(uint16_t *out, size_t first, size_t quads)
{
	for (size_t q = first; q < first + quads; q++, out += 6)
	{
		uint16_t b = (uint16_t) (q * 4);
		out[0] = b;
		out[1] = (uint16_t) (b + 1);
		out[2] = (uint16_t) (b + 2);
		out[3] = (uint16_t) (b + 2);
		out[4] = (uint16_t) (b + 1);
		out[5] = (uint16_t) (b + 3);
	}
}

size_t shapeIndexCount(OpenGL::ShapeKind kind, size_t count)
{
	if (kind == OpenGL::SHAPE_QUAD_FANS)
		return count / 4 * 6;
	return count >= 3 ? (count - 2) * 3 : 0;
}

} // anonymous

const Matrix4 &OpenGL::getDrawTransform() const
{
	return drawingBatch ? IDENTITY : matrices.transform.back();
}

bool OpenGL::beginGather(BatchFormat format, GLuint texture, size_t vertices, size_t indices, bool ownColors)
{
	if (!state.batchable || !contextInitialized || vertices == 0 || vertices > MAX_BATCH_VERTICES || indices > MAX_BATCH_INDICES)
	{
		flushBatch();
		return false;
	}

	if (batch.vertices > 0)
	{
		size_t indexed = batch.quadsOnly ? batch.vertices / 4 * 6 : batch.indexCount;
		bool joins = batch.format == format && batch.texture == texture && batch.vertices + vertices <= MAX_BATCH_VERTICES
			&& indexed + indices <= MAX_BATCH_INDICES;
		bool sameColor = memcmp(batch.color, state.constantColor, sizeof(batch.color)) == 0;
		if (joins && (ownColors || batch.ownColors))
		{
			// Colours of their own take the draw's from the constant colour,
			// so only draws of that one colour join.
			joins = sameColor && !batch.mixedColors;
			if (joins && !batch.ownColors)
			{
				// The vertices so far carry the same colour: the constant does now.
				Vertex *v = (Vertex *) batch.data.data();
				for (size_t i = 0; i < batch.vertices; i++)
					memcpy(&v[i].r, WHITE_BYTES, 4);
				batch.ownColors = true;
			}
		}
		else if (joins && !sameColor)
		{
			// Another colour: each draw's rides in its vertices while the
			// bytes hold every colour exactly.
			joins = batch.colorBytesExact && state.colorBytesExact;
			batch.mixedColors = batch.mixedColors || joins;
		}
		if (!joins)
			flushBatchNow();
	}

	if (batch.vertices == 0)
	{
		if (batch.data.empty())
			batch.data.resize(MAX_BATCH_VERTICES * sizeof(Vertex));
		batch.format = format;
		batch.texture = texture;
		batch.quadsOnly = true;
		batch.indexCount = 0;
		memcpy(batch.color, state.constantColor, sizeof(batch.color));
		batch.colorBytesExact = state.colorBytesExact;
		batch.mixedColors = false;
		batch.ownColors = ownColors;
	}
	return true;
}

void OpenGL::indexGatheredQuads()
{
	if (!batch.quadsOnly)
		return;
	if (batch.indices.empty())
		batch.indices.resize(MAX_BATCH_INDICES);
	quadIndices(batch.indices.data(), 0, batch.vertices / 4);
	batch.indexCount = batch.vertices / 4 * 6;
	batch.quadsOnly = false;
}

template <typename V>
bool OpenGL::gatherQuadsOf(BatchFormat format, GLuint texture, const Affine2D &t, const V *in, size_t quads)
{
	bool own = format == BATCH_GLYPHS;
	Affine2D m = matrices.transform.back().times2D(t);
	while (quads > 0)
	{
		// A shader or context that cannot gather refuses the first part.
		size_t n = std::min(quads, MAX_BATCH_QUADS);
		if (!beginGather(format, texture, n * 4, n * 6, own))
			return false;

		V *out = (V *) batch.data.data() + batch.vertices;
		const unsigned char *bytes = batch.ownColors ? WHITE_BYTES : state.colorBytes;
		for (size_t i = 0; i < n * 4; i++, in++, out++)
		{
			out->x = m.a * in->x + m.c * in->y + m.tx;
			out->y = m.b * in->x + m.d * in->y + m.ty;
			out->s = in->s;
			out->t = in->t;
			// A texture's quad is drawn in the draw's colour, not its own.
			memcpy(&out->r, own ? &in->r : bytes, 4);
		}
		if (!batch.quadsOnly)
		{
			quadIndices(batch.indices.data() + batch.indexCount, batch.vertices / 4, n);
			batch.indexCount += n * 6;
		}
		batch.vertices += n * 4;
		quads -= n;
	}
	return true;
}

bool OpenGL::gatherQuads(GLuint texture, const Affine2D &t, const Vertex *v, size_t quads)
{
	return gatherQuadsOf(BATCH_QUADS, texture, t, v, quads);
}

bool OpenGL::gatherGlyphs(GLuint texture, const Affine2D &t, const BatchGlyphVertex *v, size_t quads)
{
	return gatherQuadsOf(BATCH_GLYPHS, texture, t, v, quads);
}

bool OpenGL::gatherShape(ShapeKind kind, const float *coords, size_t count, const unsigned char *colors)
{
	// A refused shape is drawn by the caller, after what was gathered.
	size_t indices = shapeIndexCount(kind, count);
	if (indices == 0)
		flushBatch();
	if (indices == 0 || !beginGather(BATCH_QUADS, state.defaultTexture, count, indices, colors != nullptr))
		return false;
	indexGatheredQuads();

	const Matrix4 &m = matrices.transform.back();
	Affine2D a = m.times2D(Affine2D());
	Vertex *out = (Vertex *) batch.data.data() + batch.vertices;
	const unsigned char *bytes = batch.ownColors ? WHITE_BYTES : state.colorBytes;
	for (size_t i = 0; i < count; i++, out++)
	{
		float x = coords[i * 2], y = coords[i * 2 + 1];
		out->x = a.a * x + a.c * y + a.tx;
		out->y = a.b * x + a.d * y + a.ty;
		out->s = 0.0f;
		out->t = 0.0f;
		memcpy(&out->r, colors != nullptr ? colors + i * 4 : bytes, 4);
	}

	uint16_t b = (uint16_t) batch.vertices;
	uint16_t *ind = batch.indices.data() + batch.indexCount;
	if (kind == SHAPE_QUAD_FANS)
	{
		for (size_t q = 0; q < count / 4; q++, ind += 6)
		{
			uint16_t v = (uint16_t) (b + q * 4);
			const uint16_t tri[6] = {v, (uint16_t) (v + 1), (uint16_t) (v + 2), v, (uint16_t) (v + 2), (uint16_t) (v + 3)};
			memcpy(ind, tri, sizeof(tri));
		}
	}
	else
	{
		// In the order GL takes a fan's and a strip's triangles, so the
		// colours across them come out the same.
		for (size_t i = 0; i + 2 < count; i++, ind += 3)
		{
			if (kind == SHAPE_FAN)
			{
				ind[0] = b;
				ind[1] = (uint16_t) (b + i + 1);
			}
			else
			{
				ind[0] = (uint16_t) (b + i + (i & 1));
				ind[1] = (uint16_t) (b + i + 1 - (i & 1));
			}
			ind[2] = (uint16_t) (b + i + 2);
		}
	}
	batch.indexCount += indices;
	batch.vertices += count;
	return true;
}

bool OpenGL::gatherPoints(const float *coords, size_t count, const unsigned char *colors)
{
	if (!beginGather(BATCH_POINTS, state.defaultTexture, count, 0, colors != nullptr))
		return false;

	const Matrix4 &m = matrices.transform.back();
	Affine2D a = m.times2D(Affine2D());
	Vertex *out = (Vertex *) batch.data.data() + batch.vertices;
	const unsigned char *bytes = batch.ownColors ? WHITE_BYTES : state.colorBytes;
	for (size_t i = 0; i < count; i++, out++)
	{
		float x = coords[i * 2], y = coords[i * 2 + 1];
		out->x = a.a * x + a.c * y + a.tx;
		out->y = a.b * x + a.d * y + a.ty;
		out->s = 0.0f;
		out->t = 0.0f;
		memcpy(&out->r, colors != nullptr ? colors + i * 4 : bytes, 4);
	}
	batch.vertices += count;
	return true;
}

void OpenGL::flushBatchNow()
{
	size_t vertices = batch.vertices;
	// Anything the draw itself calls finds nothing gathered.
	batch.vertices = 0;
	if (vertices == 0 || !contextInitialized)
		return;

	if (state.curTextureUnit != 0)
		setTextureUnit(0);
	bindTexture(batch.texture);

	// One colour for the whole draw goes as the constant colour, as a single
	// draw sends it; several ride in the vertices over a white one.
	const float *color = batch.mixedColors ? WHITE : batch.color;
	bool colors = batch.mixedColors || batch.ownColors;
	setAttribArrays(ATTRIBFLAG_POS | ATTRIBFLAG_TEXCOORD | (colors ? ATTRIBFLAG_COLOR : 0));

	// The vertices go from client memory, which llvmpipe takes faster than
	// a stream buffer refilled per draw. The pointers stay at them until
	// other code sets its own.
	const unsigned char *data = batch.data.data();
	bool glyphs = batch.format == BATCH_GLYPHS;
	if (state.batchPointersGlyphs != glyphs)
		state.batchPointers = 0;
	uint32_t missing = (ATTRIBFLAG_POS | ATTRIBFLAG_TEXCOORD | (colors ? ATTRIBFLAG_COLOR : 0)) & ~state.batchPointers;
	const GLsizei stride = glyphs ? sizeof(BatchGlyphVertex) : sizeof(Vertex);
	if (missing & ATTRIBFLAG_POS)
		glVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, stride, data);
	if ((missing & ATTRIBFLAG_TEXCOORD) && glyphs)
		glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_UNSIGNED_SHORT, GL_TRUE, stride, data + offsetof(BatchGlyphVertex, s));
	else if (missing & ATTRIBFLAG_TEXCOORD)
		glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, stride, data + offsetof(Vertex, s));
	if (missing & ATTRIBFLAG_COLOR)
		glVertexAttribPointer(ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
			data + (glyphs ? offsetof(BatchGlyphVertex, r) : offsetof(Vertex, r)));
	state.batchPointers |= missing;
	state.batchPointersGlyphs = glyphs;

	state.drawColor = color;

	// The vertices are through their transforms already: the shader takes
	// the projection alone. Names another thread dropped are deleted after
	// the draw: a texture gathered here may be one of them.
	drawingBatch = true;
	prepareDrawState();
	drawingBatch = false;

	if (batch.format == BATCH_POINTS)
		drawArrays(GL_POINTS, 0, (GLsizei) vertices);
	else if (!batch.quadsOnly)
		drawElements(GL_TRIANGLES, (GLsizei) batch.indexCount, GL_UNSIGNED_SHORT, batch.indices.data());
	else if (vertices == 4)
		drawArrays(GL_TRIANGLE_STRIP, 0, 4);
	else
	{
		if (batchIndices == nullptr)
			batchIndices = new QuadIndices(MAX_BATCH_QUADS);
		size_t quads = vertices / 4;
		GLBuffer::Bind bind(*batchIndices->getBuffer());
		drawElements(GL_TRIANGLES, (GLsizei) batchIndices->getIndexCount(quads), batchIndices->getType(QuadIndices::maxSizeMade()),
			batchIndices->getPointer(0));
	}

	state.drawColor = nullptr;

	flushDeferredDeletes();
}

} // opengl
} // graphics
} // dido
