#pragma once

#include "Vertex.h"
#include "common/Object.h"

namespace dido
{
namespace graphics
{

// A sub-rectangle of a texture, as the four vertices that draw it.
class Quad : public Object
{
public:
	struct Viewport
	{
		double x, y, w, h;
	};

	Quad(const Viewport &v, double sw, double sh);
	virtual ~Quad() {}

	void refresh(const Viewport &v, double sw, double sh);
	void setViewport(const Viewport &v);
	Viewport getViewport() const { return viewport; }
	double getTextureWidth() const { return sw; }
	double getTextureHeight() const { return sh; }
	const Vertex *getVertices() const { return vertices; }

private:
	Vertex vertices[4];
	Viewport viewport;
	double sw, sh;
};

} // graphics
} // dido
