#include "DrawBatch.h"
// Part of the GL back end: only its sources see the GL loader.
#include <glad/gl.h>
#include "GLBuffer.h"

namespace dido
{
namespace graphics
{
namespace opengl
{

bool DrawBatch::takeOwnColors()
{
	// Colours of their own need the draws' one colour as the constant.
	if (mixedColors)
		return false;
	// The vertices so far carry that colour: the constant does now.
	Vertex *v = (Vertex *) data.data();
	for (size_t i = 0; i < vertices; i++)
		memcpy(&v[i].r, WHITE_BYTES, 4);
	ownColors = true;
	return true;
}

void DrawBatch::start(Format f, GLuint tex, bool own)
{
	if (data.empty())
		data.resize(MAX_VERTICES * sizeof(Vertex));
	format = f;
	texture = tex;
	vertices = 0;
	quadsOnly = true;
	indexCount = 0;
	mixedColors = false;
	ownColors = own;
}

void DrawBatch::indexQuads()
{
	if (indices.empty())
		indices.resize(MAX_INDICES);
	QuadIndices::fill(indices.data(), 0, vertices / 4);
	indexCount = vertices / 4 * 6;
	quadsOnly = false;
}

void DrawBatch::indexMoreQuads(size_t quads)
{
	QuadIndices::fill(indices.data() + indexCount, vertices / 4, quads);
	indexCount += quads * 6;
}

} // opengl
} // graphics
} // dido
