#include "Quad.h"

namespace dido
{
namespace graphics
{

Quad::Quad(const Viewport &v, double sw, double sh)
	: viewport(v), sw(sw), sh(sh)
{
	for (Vertex &vert : vertices)
	{
		vert = Vertex();
		vert.r = vert.g = vert.b = vert.a = 255;
	}
	refresh(v, sw, sh);
}

void Quad::refresh(const Viewport &v, double sw_, double sh_)
{
	viewport = v;
	sw = sw_;
	sh = sh_;

	// Top-left, bottom-left, top-right, bottom-right: a strip, and the corner
	// order of the shared quad index list.
	const double px[4] = {0, 0, v.w, v.w};
	const double py[4] = {0, v.h, 0, v.h};
	const double tx[4] = {v.x, v.x, v.x + v.w, v.x + v.w};
	const double ty[4] = {v.y, v.y + v.h, v.y, v.y + v.h};
	for (int i = 0; i < 4; i++)
	{
		vertices[i].x = (float) px[i];
		vertices[i].y = (float) py[i];
		vertices[i].s = (float) (tx[i] / sw);
		vertices[i].t = (float) (ty[i] / sh);
	}
}

void Quad::setViewport(const Viewport &v)
{
	refresh(v, sw, sh);
}

} // graphics
} // dido
