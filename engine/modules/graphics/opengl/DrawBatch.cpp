#include "DrawBatch.h"

namespace dido
{
namespace graphics
{
namespace opengl
{

bool DrawBatch::takeOwnColors()
{
	// Draws made in several colours carry them per vertex from now on; the
	// vertices so far hold theirs in their bytes, over white.
	if (mixedColors)
	{
		carryColors(nullptr);
		ownColors = true;
		return true;
	}
	// The vertices so far carry that colour: the constant does now.
	Vertex *v = (Vertex *) data.data();
	for (size_t i = 0; i < vertices; i++)
		memcpy(&v[i].r, WHITE_BYTES, 4);
	ownColors = true;
	return true;
}

void DrawBatch::carryColors(const float *runColor)
{
	if (colors.empty())
		colors.resize(MAX_VERTICES * 4);
	// Made in one colour, the vertices' bytes are that colour or their own:
	// the colour goes to the floats, and white to the bytes of the others.
	if (!mixedColors && !ownColors)
	{
		Vertex *v = (Vertex *) data.data();
		for (size_t i = 0; i < vertices; i++)
			memcpy(&v[i].r, WHITE_BYTES, 4);
	}
	// Bytes of several colours were drawn over white.
	static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
	const float *c = mixedColors ? white : runColor;
	float *out = colors.data();
	for (size_t i = 0; i < vertices; i++, out += 4)
		memcpy(out, c, sizeof(float) * 4);
	carrying = true;
}

void DrawBatch::start(Format f, GLuint tex, bool own)
{
	if (data.empty())
		data.resize(MAX_VERTICES * sizeof(Vertex));
	format = f;
	segments.clear();
	segments.push_back({tex, 0, 0});
	vertices = 0;
	quadsOnly = true;
	indexCount = 0;
	mixedColors = false;
	ownColors = own;
	carrying = false;
}

void DrawBatch::indexQuads()
{
	if (indices.empty())
		indices.resize(MAX_INDICES);
	fillQuads(indices.data(), 0, vertices / 4);
	indexCount = vertices / 4 * 6;
	quadsOnly = false;
}

void DrawBatch::indexMoreQuads(size_t quads)
{
	// From the last vertex, which a shape may have left off a quad's corner.
	fillQuads(indices.data() + indexCount, vertices, quads);
	indexCount += quads * 6;
}

} // opengl
} // graphics
} // dido
