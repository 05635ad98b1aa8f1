#pragma once

namespace dido
{

// The standard 20-byte vertex of textures, quads, meshes, batches and particles.
struct Vertex
{
	float x, y;
	float s, t;
	unsigned char r, g, b, a;
};

static_assert(sizeof(Vertex) == 20, "Vertex must stay 20 bytes: GL reads it with fixed strides");

} // dido
