#pragma once

#include "GLBuffer.h"
#include "modules/graphics/ParticleSystem.h"
#include "modules/graphics/Vertex.h"

#include <memory>

namespace dido
{
namespace graphics
{
namespace opengl
{

// Builds every live particle's quad on the CPU at each draw and draws them in one call.
class ParticleSystem : public graphics::ParticleSystem
{
public:
	ParticleSystem(Texture *texture, uint32_t size);
	ParticleSystem(const ParticleSystem &other);
	virtual ~ParticleSystem();

	ParticleSystem *clone() override;
	void setBufferSize(uint32_t size) override;
	void draw(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky) override;

	// Writes every live particle's quad, in drawing order, into the vertices
	// draw hands to GL; returns them (four per live particle).
	const Vertex *fillVertices();

private:
	std::unique_ptr<Vertex[]> particleVerts;
	std::unique_ptr<QuadIndices> quadIndices;
};

} // opengl
} // graphics
} // dido
