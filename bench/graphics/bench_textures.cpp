// Texture traffic beside bare GL on Mesa's OpenGL ES context: a 2048 x 2048
// Image made from its ImageData against glTexImage2D of the same bytes, and a
// 1024 x 1024 Canvas read back with newImageData against glReadPixels of the
// same framebuffer into a buffer of our own. Both textures are read back and
// both read-backs compared after each turn.
#include "compare.h"
#include "es_window.h"
#include "modules/graphics/opengl/Canvas.h"
#include "modules/graphics/opengl/Image.h"
#include "modules/graphics/opengl/OpenGL.h"
#include "modules/image/Image.h"
#include "common/StrongRef.h"
// The plain C side calls GL itself, through the engine's loader.
#include <glad/gl.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

using namespace dido;
using namespace dido::graphics;
using namespace dido::graphics::opengl;

namespace
{

struct Context
{
	SDL_Window *window = nullptr;
	std::unique_ptr<image::Image> images;

	Context()
	{
		window = bench::openESWindow(64, 64);
		if (!gl.initContext())
		{
			fprintf(stderr, "no GL entry points\n");
			exit(1);
		}
		gl.setupContext();
		glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
		images.reset(image::Image::create());
	}
};

Context &context()
{
	static Context c;
	return c;
}

// The pixels of a 2D texture, read through a framebuffer of its own.
std::vector<uint8_t> texturePixels(GLuint texture, int w, int h)
{
	GLint previous = 0;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
	GLuint fbo = 0;
	glGenFramebuffers(1, &fbo);
	glBindFramebuffer(GL_FRAMEBUFFER, fbo);
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
	std::vector<uint8_t> pixels((size_t) w * h * 4);
	if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
		glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
	else
		pixels.clear();
	glBindFramebuffer(GL_FRAMEBUFFER, (GLuint) previous);
	glDeleteFramebuffers(1, &fbo);
	return pixels;
}

bench::Figure figure(const char *name, double items)
{
	bench::Figure f;
	f.name = name;
	f.items = items;
	f.unit = "byte";
	f.goal = 1.1;
	return f;
}

void BM_ImageUpload(benchmark::State &state)
{
	Context &c = context();
	const int size = 2048;
	StrongRef<image::ImageData> data(c.images->newImageData(size, size), Acquire::NORETAIN);
	uint8_t *p = (uint8_t *) data->getData();
	for (size_t i = 0; i < data->getSize(); i++)
		p[i] = (uint8_t) (i * 7);

	// Whether each side's texture held the data.
	bool engineHeld = false, rawHeld = false;
	auto holds = [&](GLuint texture) {
		std::vector<uint8_t> pixels = texturePixels(texture, size, size);
		return pixels.size() == data->getSize() && memcmp(pixels.data(), data->getData(), pixels.size()) == 0;
	};
	bench::compare(state, figure("2048x2048 upload: Image vs glTexImage2D", (double) data->getSize()),
		[&]() {
			Image *img = nullptr;
			double t = bench::timeOf([&]() {
				img = new Image({data.get()}, Image::Flags());
				glFinish();
			});
			engineHeld = holds((GLuint) img->getHandle());
			img->release();
			glFinish();
			return t;
		},
		[&]() {
			GLuint tex = 0;
			double t = bench::timeOf([&]() {
				glGenTextures(1, &tex);
				glBindTexture(GL_TEXTURE_2D, tex);
				glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
				glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
				glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, data->getData());
				glFinish();
			});
			rawHeld = holds(tex);
			glBindTexture(GL_TEXTURE_2D, 0);
			glDeleteTextures(1, &tex);
			// The cache's idea of the bound texture is stale after this.
			gl.bindTexture(0);
			glFinish();
			return t;
		},
		[&]() {
			return std::string(engineHeld ? "" : "the Image does not hold the data; ") + (rawHeld ? "" : "the raw texture does not hold the data");
		});
}
DIDO_FIGURE(BM_ImageUpload);

void BM_CanvasReadBack(benchmark::State &state)
{
	Context &c = context();
	const int size = 1024;
	StrongRef<Canvas> canvas(new Canvas(size, size, Canvas::FORMAT_RGBA8, 0), Acquire::NORETAIN);
	canvas->startGrab();
	glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
	glClear(GL_COLOR_BUFFER_BIT);
	canvas->stopGrab();

	GLint fbo = 0;
	canvas->startGrab();
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
	canvas->stopGrab();

	// Each side's read-back is kept until its turn is checked.
	StrongRef<image::ImageData> engineRead;
	std::unique_ptr<uint8_t[]> rawRead;
	const size_t bytes = (size_t) size * size * 4;
	bench::compare(state, figure("1024x1024 canvas read vs glReadPixels", (double) bytes),
		[&]() {
			engineRead.set(nullptr);
			image::ImageData *d = nullptr;
			double t = bench::timeOf([&]() { d = canvas->newImageData(c.images.get(), 0, 0, size, size); });
			engineRead = adopt(d);
			return t;
		},
		[&]() {
			rawRead.reset();
			return bench::timeOf([&]() {
				rawRead.reset(new uint8_t[bytes]);
				glBindFramebuffer(GL_FRAMEBUFFER, (GLuint) fbo);
				glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, rawRead.get());
				glBindFramebuffer(GL_FRAMEBUFFER, 0);
			});
		},
		[&]() {
			bool equal = engineRead->getSize() == bytes && memcmp(engineRead->getData(), rawRead.get(), bytes) == 0;
			// The canvas was cleared to (0.2, 0.4, 0.6, 1): not all zero.
			return !equal ? std::string("the read-backs differ") : rawRead[0] == 0 ? std::string("nothing was read") : std::string();
		});
}
DIDO_FIGURE(BM_CanvasReadBack);

} // anonymous
