// Shapes and screenshots through the renderer beside the same work in plain
// C on the same Mesa OpenGL ES context: 10,000 filled circles of 64 segments
// per frame against the vertex math and fan draws written out in C, and a
// screenshot of 1280x1024 against glReadPixels plus a row flip. The circles'
// framebuffers and the screenshots' bytes are compared after each turn.
#include "compare.h"
#include "es_window.h"
#include "modules/graphics/opengl/Graphics.h"
#include "modules/graphics/opengl/OpenGL.h"
#include "modules/image/Image.h"
#include "modules/image/ImageData.h"
#include "common/StrongRef.h"
// The plain C side calls GL itself, through the engine's loader.
#include <glad/gl.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <cstring>
#include <vector>

using namespace dido;
using namespace dido::graphics;
using namespace dido::graphics::opengl;

namespace
{

const int SIZE_W = 1280, SIZE_H = 1024;

struct Scene
{
	SDL_Window *window = nullptr;
	opengl::Graphics *g = nullptr;
	image::Image *images = nullptr;

	Scene()
	{
		window = bench::openESWindow(SIZE_W, SIZE_H);
		g = new opengl::Graphics();
		g->setMode(SIZE_W, SIZE_H);
		images = image::Image::create();
	}
};

Scene &scene()
{
	static Scene s;
	return s;
}

const int CIRCLES = 10000;
const int SEGMENTS = 64;

// A fingerprint of the framebuffer, from a cleared one.
std::string framebuffer()
{
	std::vector<unsigned char> pixels((size_t) SIZE_W * SIZE_H * 4);
	glReadPixels(0, 0, SIZE_W, SIZE_H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
	uint64_t hash = 1469598103934665603ull;
	size_t lit = 0;
	for (size_t i = 0; i < pixels.size(); i += 4)
	{
		lit += pixels[i] != 0;
		for (int k = 0; k < 4; k++)
			hash = (hash ^ pixels[i + k]) * 1099511628211ull;
	}
	return std::to_string(lit) + " pixels lit, " + std::to_string(hash);
}

void clear()
{
	glClearColor(0, 0, 0, 1);
	glClear(GL_COLOR_BUFFER_BIT);
}

void BM_Circles(benchmark::State &state)
{
	Scene &s = scene();
	std::vector<float> coords(2 * (SEGMENTS + 1));
	bench::Figure f;
	f.name = "10,000 filled circles of 64 segments";
	f.items = CIRCLES;
	f.unit = "circle";
	f.goal = 1.1;
	std::string engineShot, rawShot;
	bench::compare(state, f,
		[&] {
			clear();
			double t = bench::timeOf([&] {
				for (int i = 0; i < CIRCLES; i++)
					s.g->circle(graphics::Graphics::DRAW_FILL, (float) (i % 1280), (float) (i % 1024), 1.0f, SEGMENTS);
				glFinish();
			});
			engineShot = framebuffer();
			return t;
		},
		[&] {
			clear();
			double t = bench::timeOf([&] {
				for (int i = 0; i < CIRCLES; i++)
				{
					float x = (float) (i % 1280), y = (float) (i % 1024);
					float step = 6.2831855f / SEGMENTS, phi = 0;
					for (int k = 0; k < SEGMENTS; k++, phi += step)
					{
						coords[2 * k] = x + cosf(phi);
						coords[2 * k + 1] = y + sinf(phi);
					}
					coords[2 * SEGMENTS] = coords[0];
					coords[2 * SEGMENTS + 1] = coords[1];
					glVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, 0, coords.data());
					glDrawArrays(GL_TRIANGLE_FAN, 0, SEGMENTS);
				}
				glFinish();
			});
			rawShot = framebuffer();
			gl.forgetState();
			return t;
		},
		[&] { return bench::same("framebuffer", engineShot, rawShot); });
}
DIDO_FIGURE(BM_Circles);

void BM_Screenshot(benchmark::State &state)
{
	Scene &s = scene();
	size_t row = SIZE_W * 4;
	bench::Figure f;
	f.name = "screenshot 1280x1024 vs glReadPixels+flip";
	f.items = (double) row * SIZE_H;
	f.unit = "byte";
	f.goal = 1.1;
	// Each side's picture is kept until its turn is checked.
	StrongRef<image::ImageData> shot;
	std::vector<unsigned char> flipped;
	bench::compare(state, f,
		[&] {
			shot.set(nullptr);
			image::ImageData *made = nullptr;
			double t = bench::timeOf([&] { made = s.g->newScreenshot(s.images, false); });
			shot = adopt(made);
			return t;
		},
		[&] {
			flipped.clear();
			flipped.shrink_to_fit();
			return bench::timeOf([&] {
				std::vector<unsigned char> pixels(row * SIZE_H);
				flipped.resize(row * SIZE_H);
				glReadPixels(0, 0, SIZE_W, SIZE_H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
				for (size_t i = 3; i < pixels.size(); i += 4)
					pixels[i] = 255;
				for (int y = 0; y < SIZE_H; y++)
					memcpy(&flipped[row * (SIZE_H - 1 - y)], &pixels[row * y], row);
			});
		},
		[&] {
			bool equal = shot->getSize() == flipped.size() && memcmp(shot->getData(), flipped.data(), flipped.size()) == 0;
			return equal ? std::string() : std::string("the screenshots differ");
		});
}
DIDO_FIGURE(BM_Screenshot);

} // anonymous
