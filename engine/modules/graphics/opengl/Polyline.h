#pragma once

#include "OpenGL.h"
#include "common/Vector.h"
#include "modules/graphics/Graphics.h"

#include <cstddef>
#include <vector>

namespace dido
{
namespace graphics
{
namespace opengl
{

// The triangles of one line: a list of points, a width and a join, with an
// optional one-pixel fringe fading to transparent (smooth lines), drawn in
// one call. Made, rendered, drawn and dropped per line.
class Polyline
{
public:
	Polyline(GLenum mode = GL_TRIANGLE_STRIP, bool quadindices = false)
		: drawMode(mode), useQuadIndices(quadindices)
	{
	}
	virtual ~Polyline() = default;

	// coords: count floats, x and y alternating; count even and at least 4.
	void render(const float *coords, size_t count, size_t sizeHint, float halfWidth, float pixelSize, bool drawOverdraw);
	void draw();

protected:
	virtual void calc_overdraw_vertex_count(bool isLooping);
	virtual void render_overdraw(const std::vector<Vector> &normals, float pixelSize, bool isLooping);
	virtual void fill_color_array(Color *colors);
	virtual void renderEdge(std::vector<Vector> &anchors, std::vector<Vector> &normals, Vector &s, float &len_s,
		Vector &ns, const Vector &q, const Vector &r, float hw) = 0;

	Vector *vertices = nullptr;
	Vector *overdraw = nullptr;
	size_t vertexCount = 0;
	size_t overdrawVertexCount = 0;
	GLenum drawMode;
	bool useQuadIndices;
	size_t overdrawVertexStart = 0;
};

class NoneJoinPolyline : public Polyline
{
public:
	NoneJoinPolyline() : Polyline(GL_TRIANGLES, true) {}

	// Drops the first and last pair of core vertices, which belong to no segment.
	void trimEnds();

protected:
	void calc_overdraw_vertex_count(bool isLooping) override;
	void render_overdraw(const std::vector<Vector> &normals, float pixelSize, bool isLooping) override;
	void fill_color_array(Color *colors) override;
	void renderEdge(std::vector<Vector> &anchors, std::vector<Vector> &normals, Vector &s, float &len_s,
		Vector &ns, const Vector &q, const Vector &r, float hw) override;
};

class MiterJoinPolyline : public Polyline
{
protected:
	void renderEdge(std::vector<Vector> &anchors, std::vector<Vector> &normals, Vector &s, float &len_s,
		Vector &ns, const Vector &q, const Vector &r, float hw) override;
};

class BevelJoinPolyline : public Polyline
{
protected:
	void renderEdge(std::vector<Vector> &anchors, std::vector<Vector> &normals, Vector &s, float &len_s,
		Vector &ns, const Vector &q, const Vector &r, float hw) override;
};

} // opengl
} // graphics
} // dido
