#include "ParticleSystem.h"
#include "OpenGL.h"
#include "common/Exception.h"
#include "common/Matrix.h"
#include "common/assertion.h"
#include "common/memory.h"

#include <cmath>
#include <cstring>
#include <new>

namespace dido
{
namespace graphics
{
namespace opengl
{

namespace
{

// A size the index buffer cannot draw, or no device could hold, is refused
// before anything is allocated: each particle has a pool entry, four
// vertices and its indices.
uint32_t checkCapacity(uint32_t size)
{
	if (size == 0 || size > graphics::ParticleSystem::MAX_PARTICLES)
		return size;
	if (size > QuadIndices::MAX_QUADS)
		throw Exception("Invalid number of quads.");
	const size_t perParticle = sizeof(graphics::ParticleSystem::Particle) + sizeof(graphics::ParticleSystem::ParticleExtra);
	if (!fitsInMemory(size, perParticle + sizeof(Vertex) * 4 + QuadIndices::MEMORY_PER_QUAD))
		throw Exception("Out of memory");
	return size;
}

Vertex *newVertices(uint32_t size)
{
	Vertex *v = new (std::nothrow) Vertex[(size_t) size * 4];
	if (v == nullptr)
		throw Exception("Out of memory.");
	return v;
}

} // anonymous

ParticleSystem::ParticleSystem(Texture *texture, uint32_t size)
	: graphics::ParticleSystem(texture, checkCapacity(size))
{
	quadIndices.reset(new QuadIndices(size));
	particleVerts.reset(newVertices(size));
}

ParticleSystem::ParticleSystem(const ParticleSystem &p)
	: graphics::ParticleSystem(p)
	, quadIndices(new QuadIndices(*p.quadIndices))
{
	particleVerts.reset(newVertices(maxParticles));
}

ParticleSystem::~ParticleSystem()
{
}

ParticleSystem *ParticleSystem::clone()
{
	return new ParticleSystem(*this);
}

void ParticleSystem::setBufferSize(uint32_t size)
{
	if (size == 0 || size > MAX_PARTICLES)
		throw Exception("Invalid buffer size");
	checkCapacity(size);

	// Everything is made before anything is replaced, so the pool, the
	// vertices and the indices always agree on the capacity.
	std::unique_ptr<QuadIndices> indices(new QuadIndices(size));
	std::unique_ptr<Vertex[]> verts(newVertices(size));
	graphics::ParticleSystem::setBufferSize(size);
	quadIndices = std::move(indices);
	particleVerts = std::move(verts);
}

const Vertex *ParticleSystem::fillVertices()
{
	if (!texture || !particleVerts)
		return nullptr;
	// The texture's corners are read once, not through a pointer the
	// vertices written might alias.
	Vertex textureVerts[4];
	memcpy(textureVerts, texture->getVertices(), sizeof(textureVerts));
	const size_t quadCount = quads.size();
	const Vector origin = offset;
	Vertex *out = particleVerts.get();
	Matrix3 m;

	for (const Particle *p = head; p != nullptr; p = p->next, out += 4)
	{
		const Vertex *src = textureVerts;
		// The quad list may have shrunk since the particle's last update.
		if (quadCount > 0)
		{
			size_t qi = p->quadIndex < 0 ? 0 : (size_t) p->quadIndex;
			if (qi >= quadCount)
				qi = quadCount - 1;
			src = quads[qi]->getVertices();
		}

		const Color c = p->color;
		for (int i = 0; i < 4; i++)
		{
			out[i].s = src[i].s;
			out[i].t = src[i].t;
			out[i].r = c.r;
			out[i].g = c.g;
			out[i].b = c.b;
			out[i].a = c.a;
		}

		if (p->angle == 0.0f)
		{
			// An unturned quad is scaled and moved: the matrix's values
			// without its zero terms.
			float size = p->size;
			float tx = p->position.x - origin.x * size;
			float ty = p->position.y - origin.y * size;
			for (int i = 0; i < 4; i++)
			{
				out[i].x = size * src[i].x + tx;
				out[i].y = size * src[i].y + ty;
			}
			continue;
		}

		m.setTransformation(p->position.x, p->position.y, p->angle, p->size, p->size, origin.x, origin.y, 0.0f, 0.0f);
		const float *e = m.getElements();
		for (int i = 0; i < 4; i++)
		{
			out[i].x = e[0] * src[i].x + e[3] * src[i].y + e[6];
			out[i].y = e[1] * src[i].x + e[4] * src[i].y + e[7];
		}
	}

	// The indices drawn cover exactly the quads written.
	DIDO_ASSERT(out == particleVerts.get() + (size_t) activeParticles * 4, "the particle list holds every live particle once");
	return particleVerts.get();
}

void ParticleSystem::draw(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky)
{
	if (activeParticles == 0 || !texture || !pool || !particleVerts)
		return;

	DebugGroup group("ParticleSystem draw");

	const Vertex *v = fillVertices();
	const OpenGL::Submit::Attribute arrays[] = {
		{ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), 0, &v[0].x},
		{ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), 0, &v[0].s},
		{ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), 0, &v[0].r},
	};
	OpenGL::Submit::Range range = {texture->getHandle(), 0, (size_t) activeParticles};
	gl.submit(OpenGL::Submit::ofQuads(arrays, 3, quadIndices.get(), &range, 1, Affine2D(x, y, angle, sx, sy, ox, oy, kx, ky)));
}

} // opengl
} // graphics
} // dido
