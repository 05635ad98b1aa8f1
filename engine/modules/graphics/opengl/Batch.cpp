// Draws gathered into one: consecutive quads of one texture and vertex kind,
// transformed here, sent as one indexed draw over the shared quad indices.
#include "OpenGL.h"
#include "GLBuffer.h"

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

size_t vertexSize(OpenGL::BatchFormat format)
{
	return format == OpenGL::BATCH_GLYPHS ? sizeof(BatchGlyphVertex) : sizeof(Vertex);
}

const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};

} // anonymous

void *OpenGL::gatherQuads(BatchFormat format, GLuint texture, size_t quads)
{
	if (!state.batchable || !contextInitialized || quads == 0 || quads > MAX_BATCH_QUADS)
	{
		flushBatch();
		return nullptr;
	}

	if (batch.quads > 0)
	{
		bool joins = batch.format == format && batch.texture == texture && batch.quads + quads <= MAX_BATCH_QUADS;
		if (joins && memcmp(batch.color, state.constantColor, sizeof(batch.color)) != 0)
		{
			// Another colour: quads carry each draw's in their vertices
			// while the bytes hold every colour exactly; glyphs carry their own.
			joins = format == BATCH_QUADS && batch.colorBytesExact && state.colorBytesExact;
			batch.mixedColors = batch.mixedColors || joins;
		}
		if (!joins)
			flushBatchNow();
	}

	if (batch.quads == 0)
	{
		if (batch.data.empty())
			batch.data.resize(MAX_BATCH_QUADS * 4 * sizeof(Vertex));
		batch.format = format;
		batch.texture = texture;
		memcpy(batch.color, state.constantColor, sizeof(batch.color));
		batch.colorBytesExact = state.colorBytesExact;
		batch.mixedColors = false;
	}

	void *out = batch.data.data() + batch.quads * 4 * vertexSize(format);
	batch.quads += quads;
	return out;
}

void OpenGL::flushBatchNow()
{
	size_t quads = batch.quads;
	// Anything the draw itself calls finds nothing gathered.
	batch.quads = 0;
	if (quads == 0 || !contextInitialized)
		return;

	if (batchIndices == nullptr)
		batchIndices = new QuadIndices(MAX_BATCH_QUADS);

	// The vertices are through their transforms already: the shader takes
	// the projection alone.
	matrices.transform.push_back(Matrix4());
	struct PopTransform
	{
		std::vector<Matrix4> &stack;
		~PopTransform() { stack.pop_back(); }
	} pop{matrices.transform};

	if (state.curTextureUnit != 0)
		setTextureUnit(0);
	bindTexture(batch.texture);

	// The vertices go from client memory, which llvmpipe takes faster than
	// a stream buffer refilled per draw. The pointers are set every time:
	// any GL code between two draws may have set its own.
	{
		const unsigned char *data = batch.data.data();
		if (batch.format == BATCH_GLYPHS)
		{
			const GLsizei stride = sizeof(BatchGlyphVertex);
			glVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, stride, data + offsetof(BatchGlyphVertex, x));
			glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_UNSIGNED_SHORT, GL_TRUE, stride, data + offsetof(BatchGlyphVertex, s));
			glVertexAttribPointer(ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, data + offsetof(BatchGlyphVertex, r));
		}
		else
		{
			const GLsizei stride = sizeof(Vertex);
			glVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, stride, data + offsetof(Vertex, x));
			glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, stride, data + offsetof(Vertex, s));
			glVertexAttribPointer(ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, data + offsetof(Vertex, r));
		}
	}

	// One colour for the whole draw goes as the constant colour, as a single
	// draw sends it; several ride in the quads' vertices over a white one.
	const float *color = batch.color;
	bool colors = batch.format == BATCH_GLYPHS || batch.mixedColors;
	if (batch.format == BATCH_QUADS && batch.mixedColors)
		color = WHITE;
	setAttribArrays(ATTRIBFLAG_POS | ATTRIBFLAG_TEXCOORD | (colors ? ATTRIBFLAG_COLOR : 0));

	bool otherColor = memcmp(color, state.constantColor, sizeof(state.constantColor)) != 0;
	if (otherColor)
		glVertexAttrib4fv(ATTRIB_CONSTANTCOLOR, color);

	// Names another thread dropped are deleted after the draw: a texture
	// gathered here may be one of them.
	prepareDrawState();

	GLBuffer::Bind bind(*batchIndices->getBuffer());
	drawElements(GL_TRIANGLES, (GLsizei) batchIndices->getIndexCount(quads), batchIndices->getType(QuadIndices::maxSizeMade()),
		batchIndices->getPointer(0));

	if (otherColor)
		glVertexAttrib4fv(ATTRIB_CONSTANTCOLOR, state.constantColor);

	flushDeferredDeletes();
}

} // opengl
} // graphics
} // dido
