#include "DrawBatch.h"
#include "GLBuffer.h"

namespace dido
{
namespace graphics
{
namespace opengl
{

size_t DrawBatch::shapeIndexCount(ShapeKind kind, size_t count)
{
	if (kind == SHAPE_QUAD_FANS)
		return count / 4 * 6;
	return count >= 3 ? (count - 2) * 3 : 0;
}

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

bool DrawBatch::changeColor(bool bytesExact)
{
	if (ownColors || !bytesExact)
		return false;
	mixedColors = true;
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
	if (!quadsOnly)
		return;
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

void DrawBatch::addShape(ShapeKind kind, size_t count)
{
	indexQuads();
	uint16_t b = (uint16_t) vertices;
	uint16_t *ind = indices.data() + indexCount;
	if (kind == SHAPE_QUAD_FANS)
		fillQuadFans(ind, b, count / 4);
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
	indexCount += shapeIndexCount(kind, count);
	vertices += count;
}

} // opengl
} // graphics
} // dido
