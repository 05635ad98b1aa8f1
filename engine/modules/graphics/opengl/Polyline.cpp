#include "Polyline.h"
#include "common/Exception.h"
#include "common/memory.h"

#include <algorithm>
#include <cmath>

namespace dido
{
namespace graphics
{
namespace opengl
{

namespace
{

// Reused by every line (lines are drawn on the main thread alone, one at a
// time), so a line allocates nothing once they have grown.
std::vector<Vector> anchors;
std::vector<Vector> normals;
std::vector<Vector> vertexStore;
std::vector<Color> colorStore;

// count fresh elements in store, as new T[count] would make them: a none-join
// line leaves its last fringe quads at zero, which draw nothing.
template <typename T>
T *sized(std::vector<T> &store, size_t count, const T &value)
{
	try
	{
		emptyScratch(store);
		store.assign(count, value);
	}
	catch (std::bad_alloc &)
	{
		throw Exception("Out of memory.");
	}
	return store.data();
}

Vector normalOf(const Vector &v, float k)
{
	return Vector(-v.y * k, v.x * k);
}

} // anonymous

void Polyline::render(const float *coords, size_t count, size_t sizeHint, float halfWidth, float pixelSize, bool drawOverdraw)
{
	// Asked first: reserve is a call, and the arrays have mostly grown.
	emptyScratch(anchors);
	if (anchors.capacity() < sizeHint)
		anchors.reserve(sizeHint);
	emptyScratch(normals);
	if (normals.capacity() < sizeHint)
		normals.reserve(sizeHint);

	// The fringe adds width; the core shrinks to keep the total.
	if (drawOverdraw)
		halfWidth -= pixelSize * 0.3f;

	size_t n = count / 2;
	bool isLooping = (coords[0] == coords[count - 2]) && (coords[1] == coords[count - 1]);

	Vector s;
	if (!isLooping)
		s = Vector(coords[2], coords[3]) - Vector(coords[0], coords[1]);
	else
		s = Vector(coords[0], coords[1]) - Vector(coords[count - 4], coords[count - 3]);

	float len_s = s.getLength();
	Vector ns = normalOf(s, halfWidth / len_s);

	Vector q, r(coords[0], coords[1]);
	for (size_t i = 0; i + 1 < n; i++)
	{
		q = r;
		r = Vector(coords[2 * (i + 1)], coords[2 * (i + 1) + 1]);
		renderEdge(anchors, normals, s, len_s, ns, q, r, halfWidth);
	}

	q = r;
	r = isLooping ? Vector(coords[2], coords[3]) : r + s;
	renderEdge(anchors, normals, s, len_s, ns, q, r, halfWidth);

	vertexCount = normals.size();

	size_t extra = 0;
	if (drawOverdraw)
	{
		calc_overdraw_vertex_count(isLooping);
		// Two degenerate triangles join the core and the fringe in one strip.
		if (drawMode == GL_TRIANGLE_STRIP)
			extra = 2;
	}

	vertices = sized(vertexStore, vertexCount + extra + overdrawVertexCount, Vector());

	for (size_t i = 0; i < vertexCount; i++)
		vertices[i] = anchors[i] + normals[i];

	if (drawOverdraw)
	{
		overdrawVertexStart = vertexCount + extra;
		overdraw = vertices + overdrawVertexStart;
		render_overdraw(normals, pixelSize, isLooping);
	}

	if (extra > 0 && vertexCount > 0)
	{
		vertices[vertexCount] = vertices[vertexCount - 1];
		vertices[vertexCount + 1] = vertices[overdrawVertexStart];
	}
}

void NoneJoinPolyline::renderEdge(std::vector<Vector> &anchors, std::vector<Vector> &normals, Vector &s, float &len_s,
	Vector &ns, const Vector &q, const Vector &r, float hw)
{
	// A segment's quad in a strip's corner order: its start's two corners,
	// then its end's in the same order.
	anchors.push_back(q);
	anchors.push_back(q);
	normals.push_back(-ns);
	normals.push_back(ns);

	s = r - q;
	len_s = s.getLength();
	ns = normalOf(s, hw / len_s);

	anchors.push_back(q);
	anchors.push_back(q);
	normals.push_back(-ns);
	normals.push_back(ns);
}

void MiterJoinPolyline::renderEdge(std::vector<Vector> &anchors, std::vector<Vector> &normals, Vector &s, float &len_s,
	Vector &ns, const Vector &q, const Vector &r, float hw)
{
	Vector t = r - q;
	float len_t = t.getLength();
	Vector nt = normalOf(t, hw / len_t);

	anchors.push_back(q);
	anchors.push_back(q);

	float det = s.cross(t);
	if (std::fabs(det) / (len_s * len_t) < 0.05f && s.dot(t) > 0.0f)
	{
		// Almost straight on.
		normals.push_back(ns);
		normals.push_back(-ns);
	}
	else
	{
		// The offset edges meet here; no miter limit. A line that turns
		// straight back has no meeting point: it ends square there.
		float lambda = (nt - ns).cross(t) / det;
		Vector d = std::isfinite(lambda) ? ns + s * lambda : ns;
		normals.push_back(d);
		normals.push_back(-d);
	}

	s = t;
	ns = nt;
	len_s = len_t;
}

void BevelJoinPolyline::renderEdge(std::vector<Vector> &anchors, std::vector<Vector> &normals, Vector &s, float &len_s,
	Vector &ns, const Vector &q, const Vector &r, float hw)
{
	Vector t = r - q;
	float len_t = t.getLength();

	float det = s.cross(t);
	if (std::fabs(det) / (len_s * len_t) < 0.05f && s.dot(t) > 0.0f)
	{
		Vector n = normalOf(t, hw / len_t);
		anchors.push_back(q);
		anchors.push_back(q);
		normals.push_back(n);
		normals.push_back(-n);
		s = t;
		len_s = len_t;
		return;
	}

	Vector nt = normalOf(t, hw / len_t);
	float lambda = (nt - ns).cross(t) / det;
	Vector d = std::isfinite(lambda) ? ns + s * lambda : ns;

	anchors.push_back(q);
	anchors.push_back(q);
	anchors.push_back(q);
	anchors.push_back(q);
	if (det > 0.0f)
	{
		normals.push_back(d);
		normals.push_back(-ns);
		normals.push_back(d);
		normals.push_back(-nt);
	}
	else
	{
		normals.push_back(ns);
		normals.push_back(-d);
		normals.push_back(nt);
		normals.push_back(-d);
	}

	s = t;
	ns = nt;
	len_s = len_t;
}

void Polyline::calc_overdraw_vertex_count(bool isLooping)
{
	overdrawVertexCount = 2 * vertexCount + (isLooping ? 0 : 2);
}

void Polyline::render_overdraw(const std::vector<Vector> &normals, float pixelSize, bool isLooping)
{
	// Upper side.
	for (size_t i = 0; i + 1 < vertexCount; i += 2)
	{
		overdraw[i] = vertices[i];
		overdraw[i + 1] = vertices[i] + normals[i] * (pixelSize / normals[i].getLength());
	}
	// Lower side, backwards.
	for (size_t i = 0; i + 1 < vertexCount; i += 2)
	{
		size_t k = vertexCount - i - 1;
		overdraw[vertexCount + i] = vertices[k];
		overdraw[vertexCount + i + 1] = vertices[k] + normals[k] * (pixelSize / normals[k].getLength());
	}

	if (!isLooping)
	{
		// The end caps.
		Vector spacer = overdraw[1] - overdraw[3];
		spacer.normalize(pixelSize);
		overdraw[1] += spacer;
		overdraw[overdrawVertexCount - 3] += spacer;

		spacer = overdraw[vertexCount - 1] - overdraw[vertexCount - 3];
		spacer.normalize(pixelSize);
		overdraw[vertexCount - 1] += spacer;
		overdraw[vertexCount + 1] += spacer;

		// Closes the strip at the start.
		overdraw[overdrawVertexCount - 2] = overdraw[0];
		overdraw[overdrawVertexCount - 1] = overdraw[1];
	}
}

void NoneJoinPolyline::calc_overdraw_vertex_count(bool)
{
	overdrawVertexCount = 4 * (vertexCount - 2);
}

void NoneJoinPolyline::render_overdraw(const std::vector<Vector> &, float pixelSize, bool)
{
	for (size_t i = 2; i + 3 < vertexCount; i += 4)
	{
		// The segment's corners around it: its start's two, then its end's.
		const Vector a = vertices[i], b = vertices[i + 1], c = vertices[i + 3], d = vertices[i + 2];
		Vector s = a - d;
		Vector t = a - b;
		s.normalize(pixelSize);
		t.normalize(pixelSize);

		// A fringe quad along each side, in a strip's order: the side's
		// corners, each followed by the fringe's outer corner beside it.
		const size_t k = 4 * (i - 2);
		overdraw[k + 0] = a;
		overdraw[k + 1] = a + s + t;
		overdraw[k + 2] = b;
		overdraw[k + 3] = b + s - t;

		overdraw[k + 4] = b;
		overdraw[k + 5] = b + s - t;
		overdraw[k + 6] = c;
		overdraw[k + 7] = c - s - t;

		overdraw[k + 8] = c;
		overdraw[k + 9] = c - s - t;
		overdraw[k + 10] = d;
		overdraw[k + 11] = d - s + t;

		overdraw[k + 12] = d;
		overdraw[k + 13] = d - s + t;
		overdraw[k + 14] = a;
		overdraw[k + 15] = a + s + t;
	}
}

void NoneJoinPolyline::trimEnds()
{
	if (vertexCount < 4)
		return;
	for (size_t i = 0; i + 4 < vertexCount; i++)
		vertices[i] = vertices[i + 2];
	for (size_t i = vertexCount - 4; i < vertexCount; i++)
		vertices[i] = Vector(0, 0);
	vertexCount -= 4;
}

void Polyline::fill_color_array(Color *colors)
{
	for (size_t i = 0; i < overdrawVertexCount; ++i)
		colors[i] = Color(255, 255, 255, (i & 1) == 0 ? 255 : 0);
}

void NoneJoinPolyline::fill_color_array(Color *colors)
{
	for (size_t i = 0; i < overdrawVertexCount; ++i)
	{
		// The inner corners are the even ones.
		colors[i] = Color(255, 255, 255, (i & 1) == 0 ? 255 : 0);
	}
}

void Polyline::draw()
{
	DebugGroup group("Line draw");

	size_t total = overdraw != nullptr ? overdrawVertexStart + overdrawVertexCount : vertexCount;
	if (total == 0)
		return;

	Color *colors = nullptr;
	uint32_t attribs = ATTRIBFLAG_POS;
	if (overdraw != nullptr)
	{
		colors = sized(colorStore, total, Color(255, 255, 255, 255));
		fill_color_array(colors + overdrawVertexStart);
		attribs |= ATTRIBFLAG_COLOR;
	}

	static_assert(sizeof(Vector) == 2 * sizeof(float) && sizeof(Color) == 4, "a line's arrays are gathered as they are");
	const unsigned char *bytes = colors != nullptr ? &colors[0].r : nullptr;
	gl.drawShape(useQuadIndices ? DrawBatch::SHAPE_QUADS : DrawBatch::SHAPE_STRIP, &vertices[0].x, total, bytes);
}

} // opengl
} // graphics
} // dido
