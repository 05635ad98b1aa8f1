// 10,000 live particles updated and drawn per frame, beside the same update
// loop written out in C++ with one quad buffer upload and one indexed draw,
// on the same Mesa OpenGL ES context. The particles move differently (the
// system's are random), so the sides are checked by count: as many live
// particles updated and as many quad indices drawn. Once in wall time, once
// in the drawing thread's CPU time, and once the update and the quads' fill
// alone.
#include "compare.h"
#include "es_window.h"
#include "modules/graphics/opengl/Graphics.h"
#include "modules/graphics/opengl/Image.h"
#include "modules/graphics/opengl/OpenGL.h"
#include "modules/graphics/opengl/ParticleSystem.h"
#include "modules/image/Image.h"
#include "modules/image/ImageData.h"
#include "common/StrongRef.h"
// The plain C side calls GL itself, through the engine's loader.
#include <glad/gl.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace dido;
using namespace dido::graphics;
using namespace dido::graphics::opengl;

namespace
{

const int PARTICLES = 10000;
const float DT = 1.0f / 60.0f;

struct Scene
{
	SDL_Window *window = nullptr;
	opengl::Graphics *g = nullptr;
	image::Image *images = nullptr;
	Image *texture = nullptr;

	Scene()
	{
		window = bench::openESWindow(640, 480);
		g = new opengl::Graphics();
		g->setMode(640, 480);
		images = image::Image::create();
		StrongRef<image::ImageData> d(images->newImageData(8, 8), Acquire::NORETAIN);
		memset(d->getData(), 255, d->getSize());
		texture = new Image({d.get()}, Image::Flags());
	}
};

Scene &scene()
{
	static Scene s;
	return s;
}

// Wall time of the update and draw; the drawing thread's CPU time of them,
// which on a loaded machine leaves out other programs' turns and the
// driver's own threads; or the update and the quads' fill alone, no GL.
enum Mode
{
	WALL,
	CPU,
	NO_GL
};

template <typename F>
double timed(Mode mode, F &&f)
{
	return mode == WALL ? bench::timeOf(f) : bench::cpuTimeOf(f);
}

// What the plain side keeps per particle: the same motion, size and colour
// ramp. The settings it reads are values it cannot fold, as the engine's
// are: two colours blended in all four channels, a size and an offset.
struct Plain
{
	float x, y, vx, vy, life, lifetime;
};

void particles(benchmark::State &state, Mode mode)
{
	Scene &s = scene();

	StrongRef<opengl::ParticleSystem> ps(new opengl::ParticleSystem(s.texture, PARTICLES), Acquire::NORETAIN);
	ps->setParticleLifetime(1e6f);
	ps->setPosition(320, 240);
	ps->setSpeed(10, 50);
	ps->setSpread(6.2831855f);
	ps->setLinearAcceleration(0, 20);
	ps->setColor({{255, 0, 0, 255}, {0, 0, 255, 255}});
	ps->emit(PARTICLES);

	std::vector<Plain> plain(PARTICLES);
	for (int i = 0; i < PARTICLES; i++)
	{
		float a = (float) i * 0.000628f;
		plain[i] = {320, 240, std::cos(a) * 30.0f, std::sin(a) * 30.0f, 1e6f, 1e6f};
	}
	std::vector<Vertex> verts(PARTICLES * 4);
	std::vector<uint32_t> indices(PARTICLES * 6);
	for (uint32_t i = 0; i < (uint32_t) PARTICLES; i++)
	{
		const uint32_t q[6] = {0, 1, 2, 2, 1, 3};
		for (int k = 0; k < 6; k++)
			indices[i * 6 + k] = i * 4 + q[k];
	}
	GLuint vbo = 0, ibo = 0;
	glGenBuffers(1, &vbo);
	glGenBuffers(1, &ibo);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
	glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * 4, indices.data(), GL_STATIC_DRAW);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

	bench::Figure f;
	const char *names[] = {"10,000 particles: ParticleSystem vs C++ loop", "10,000 particles, drawing thread's CPU",
		"10,000 particles updated and filled, no GL"};
	f.name = names[mode];
	f.items = PARTICLES;
	f.unit = "particle";
	f.goal = 1.1;

	double engineCount = 0, rawCount = 0;
	bench::compare(state, f,
		[&]() {
			double t = timed(mode, [&]() {
				ps->update(DT);
				if (mode == NO_GL)
				{
					benchmark::DoNotOptimize(ps->fillVertices());
					return;
				}
				ps->draw(0, 0, 0, 1, 1, 0, 0, 0, 0);
				glFinish();
			});
			engineCount = ps->getCount();
			return t;
		},
		[&]() {
			rawCount = 0;
			double t = timed(mode, [&]() {
				const Vertex *src = s.texture->getVertices();
				float c0[4] = {1, 0, 0, 1}, c1[4] = {0, 0, 1, 1};
				float size = 1.0f, ox = 4.0f, oy = 4.0f;
				benchmark::DoNotOptimize(c0);
				benchmark::DoNotOptimize(c1);
				benchmark::DoNotOptimize(size);
				benchmark::DoNotOptimize(ox);
				benchmark::DoNotOptimize(oy);
				for (int i = 0; i < PARTICLES; i++)
				{
					Plain &p = plain[i];
					rawCount += p.life > DT;
					p.life -= DT;
					p.vy += 20.0f * DT;
					p.x += p.vx * DT;
					p.y += p.vy * DT;
					float t = 1.0f - p.life / p.lifetime;
					unsigned char c[4];
					for (int k = 0; k < 4; k++)
						c[k] = (unsigned char) ((c0[k] * (1.0f - t) + c1[k] * t) * 255.0f);
					// Unturned: scaled about the offset and moved.
					float tx = p.x - ox * size, ty = p.y - oy * size;
					for (int k = 0; k < 4; k++)
					{
						Vertex &v = verts[i * 4 + k];
						v.x = size * src[k].x + tx;
						v.y = size * src[k].y + ty;
						v.s = src[k].s;
						v.t = src[k].t;
						v.r = c[0];
						v.g = c[1];
						v.b = c[2];
						v.a = c[3];
					}
				}
				if (mode == NO_GL)
				{
					benchmark::DoNotOptimize(verts.data());
					return;
				}
				gl.bindTexture(s.texture->getHandle());
				gl.prepareDraw();
				gl.useVertexAttribArrays(ATTRIBFLAG_POS | ATTRIBFLAG_TEXCOORD | ATTRIBFLAG_COLOR);
				glBindBuffer(GL_ARRAY_BUFFER, vbo);
				glBufferData(GL_ARRAY_BUFFER, verts.size() * sizeof(Vertex), verts.data(), GL_STREAM_DRAW);
				glVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void *) offsetof(Vertex, x));
				glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void *) offsetof(Vertex, s));
				glVertexAttribPointer(ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), (void *) offsetof(Vertex, r));
				glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
				glDrawElements(GL_TRIANGLES, PARTICLES * 6, GL_UNSIGNED_INT, nullptr);
				glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
				glBindBuffer(GL_ARRAY_BUFFER, 0);
				glFinish();
			});
			// Its pointers are not the engine's.
			gl.forgetState();
			return t;
		},
		[&]() { return bench::same("live particles", engineCount, rawCount); });

	glDeleteBuffers(1, &vbo);
	glDeleteBuffers(1, &ibo);
}

void BM_Particles(benchmark::State &state)
{
	particles(state, WALL);
}
DIDO_FIGURE(BM_Particles);

void BM_ParticlesCpu(benchmark::State &state)
{
	particles(state, CPU);
}
DIDO_FIGURE(BM_ParticlesCpu);

void BM_ParticlesNoGL(benchmark::State &state)
{
	particles(state, NO_GL);
}
DIDO_FIGURE(BM_ParticlesNoGL);

} // anonymous
