// GL calls the renderer core sends per frame, counted at the loader's
// pointers on Mesa's OpenGL ES context, against the same draws issued as bare
// GL calls: one texture and two alternating ones, and an equal state restored
// (a pop to the same state) against a whole restore. The frame time is held
// against the bare calls too.
#include "compare.h"
#include "es_window.h"
#include "modules/graphics/opengl/Graphics.h"
#include "modules/graphics/opengl/OpenGL.h"
// The plain C side calls GL itself, through the engine's loader.
#include <glad/gl.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace dido;
using namespace dido::graphics;
using namespace dido::graphics::opengl;

namespace
{

long calls = 0, draws = 0;

// Counting trampolines over the loaded entry points.
#define WRAP(name, params, args) \
	decltype(glad_##name) real_##name = nullptr; \
	void GLAD_API_PTR count_##name params { ++calls; real_##name args; }

WRAP(glBindTexture, (GLenum t, GLuint n), (t, n))
WRAP(glActiveTexture, (GLenum t), (t))
WRAP(glEnableVertexAttribArray, (GLuint i), (i))
WRAP(glDisableVertexAttribArray, (GLuint i), (i))
WRAP(glVertexAttrib4f, (GLuint i, GLfloat a, GLfloat b, GLfloat c, GLfloat d), (i, a, b, c, d))
WRAP(glVertexAttribPointer, (GLuint i, GLint s, GLenum t, GLboolean n, GLsizei st, const void *p), (i, s, t, n, st, p))
WRAP(glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
WRAP(glEnable, (GLenum c), (c))
WRAP(glDisable, (GLenum c), (c))
WRAP(glBlendEquation, (GLenum e), (e))
WRAP(glBlendFuncSeparate, (GLenum a, GLenum b, GLenum c, GLenum d), (a, b, c, d))
WRAP(glStencilFunc, (GLenum f, GLint r, GLuint m), (f, r, m))
WRAP(glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))
WRAP(glUseProgram, (GLuint p), (p))
WRAP(glUniformMatrix4fv, (GLint l, GLsizei c, GLboolean t, const GLfloat *v), (l, c, t, v))
WRAP(glUniform4fv, (GLint l, GLsizei c, const GLfloat *v), (l, c, v))
// The draws are counted on their own too: both sides must make as many.
decltype(glad_glDrawArrays) real_glDrawArrays = nullptr;
void GLAD_API_PTR count_glDrawArrays(GLenum m, GLint f, GLsizei c) { ++calls; ++draws; real_glDrawArrays(m, f, c); }

#define INSTALL(name) if (glad_##name != count_##name) { real_##name = glad_##name; glad_##name = count_##name; }

void installCounters()
{
	INSTALL(glBindTexture) INSTALL(glActiveTexture) INSTALL(glEnableVertexAttribArray)
	INSTALL(glDisableVertexAttribArray) INSTALL(glVertexAttrib4f) INSTALL(glVertexAttribPointer)
	INSTALL(glScissor) INSTALL(glEnable) INSTALL(glDisable) INSTALL(glBlendEquation)
	INSTALL(glBlendFuncSeparate) INSTALL(glStencilFunc) INSTALL(glColorMask) INSTALL(glUseProgram)
	INSTALL(glUniformMatrix4fv) INSTALL(glUniform4fv) INSTALL(glDrawArrays)
}

#define REMOVE(name) if (glad_##name == count_##name) glad_##name = real_##name;

// The timed figure runs on the driver's own entry points, with no counting.
void removeCounters()
{
	REMOVE(glBindTexture) REMOVE(glActiveTexture) REMOVE(glEnableVertexAttribArray)
	REMOVE(glDisableVertexAttribArray) REMOVE(glVertexAttrib4f) REMOVE(glVertexAttribPointer)
	REMOVE(glScissor) REMOVE(glEnable) REMOVE(glDisable) REMOVE(glBlendEquation)
	REMOVE(glBlendFuncSeparate) REMOVE(glStencilFunc) REMOVE(glColorMask) REMOVE(glUseProgram)
	REMOVE(glUniformMatrix4fv) REMOVE(glUniform4fv) REMOVE(glDrawArrays)
}

struct Context
{
	SDL_Window *window = nullptr;
	GLuint textures[2] = {0, 0};

	Context()
	{
		window = bench::openESWindow(64, 64);
		if (!gl.initContext())
		{
			fprintf(stderr, "no GL entry points\n");
			exit(1);
		}
		gl.setupContext();
		glGenTextures(2, textures);
		installCounters();
	}
};

Context &context()
{
	static Context c;
	return c;
}

const GLfloat square[] = {0, 0, 0, 1, 1, 0, 1, 1};

// One sprite as the renderer draws it: bind, arrays, pointers, prepare, draw.
void engineDraw(GLuint texture)
{
	gl.bindTexture(texture);
	gl.useVertexAttribArrays(ATTRIBFLAG_POS | ATTRIBFLAG_TEXCOORD);
	glVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, 0, square);
	glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, 0, square);
	gl.prepareDraw();
	gl.drawArrays(GL_POINTS, 0, 1);
	gl.forgetState();
}

// The same draw as bare GL calls, every state sent each time.
void rawDraw(GLuint texture)
{
	glBindTexture(GL_TEXTURE_2D, texture);
	glEnableVertexAttribArray(ATTRIB_POS);
	glEnableVertexAttribArray(ATTRIB_TEXCOORD);
	glVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, 0, square);
	glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, 0, square);
	glDrawArrays(GL_POINTS, 0, 1);
	gl.forgetState();
}

const int DRAWS = 1000;

// GL calls one run of f sends; its draws are kept.
template <typename F>
double callsOf(F &&f, long &drawn)
{
	calls = 0;
	draws = 0;
	f();
	drawn = draws;
	return (double) calls;
}

// What both sides drew: as many draws.
struct Draws
{
	long engine = 0, raw = 0;
	bench::Check check()
	{
		return [this] { return engine == 0 ? std::string("no draws") : bench::same("draws", engine, raw); };
	}
};

// The GL state a restore sets, read back from the context.
std::string glState()
{
	GLint ints[8] = {};
	glGetIntegerv(GL_BLEND_SRC_RGB, &ints[0]);
	glGetIntegerv(GL_BLEND_DST_RGB, &ints[1]);
	glGetIntegerv(GL_BLEND_EQUATION_RGB, &ints[2]);
	glGetIntegerv(GL_STENCIL_FUNC, &ints[3]);
	glGetIntegerv(GL_STENCIL_REF, &ints[4]);
	glGetIntegerv(GL_CURRENT_PROGRAM, &ints[5]);
	ints[6] = glIsEnabled(GL_SCISSOR_TEST);
	ints[7] = glIsEnabled(GL_STENCIL_TEST);
	GLboolean mask[4] = {};
	glGetBooleanv(GL_COLOR_WRITEMASK, mask);
	GLfloat color[4] = {};
	glGetVertexAttribfv(ATTRIB_CONSTANTCOLOR, GL_CURRENT_VERTEX_ATTRIB, color);
	char buf[256];
	snprintf(buf, sizeof(buf), "blend %d %d %d, stencil %d %d, program %d, scissor %d, stencil test %d, mask %d%d%d%d, color %g %g %g %g",
		ints[0], ints[1], ints[2], ints[3], ints[4], ints[5], ints[6], ints[7], mask[0], mask[1], mask[2], mask[3], color[0],
		color[1], color[2], color[3]);
	return buf;
}

// A fingerprint of the 64 x 64 framebuffer.
std::string framebuffer()
{
	std::vector<unsigned char> pixels(64 * 64 * 4);
	glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
	uint64_t hash = 1469598103934665603ull;
	for (unsigned char c : pixels)
		hash = (hash ^ c) * 1099511628211ull;
	return std::to_string(hash);
}

bench::Figure callFigure(const char *name)
{
	bench::Figure f;
	f.name = name;
	f.items = DRAWS;
	f.unit = "GL call";
	f.counts = true;
	f.goal = 0;
	f.turns = 3;
	return f;
}

void BM_GLCallsOneTexture(benchmark::State &state)
{
	Context &c = context();
	installCounters();
	Draws d;
	bench::compare(state, callFigure("GL calls a sprite, one texture, vs bare GL"),
		[&] { return callsOf([&] { for (int i = 0; i < DRAWS; i++) engineDraw(c.textures[0]); }, d.engine); },
		[&] { return callsOf([&] { for (int i = 0; i < DRAWS; i++) rawDraw(c.textures[0]); }, d.raw); }, d.check());
}
DIDO_FIGURE(BM_GLCallsOneTexture);

void BM_GLCallsAlternatingTextures(benchmark::State &state)
{
	Context &c = context();
	installCounters();
	Draws d;
	bench::compare(state, callFigure("GL calls a sprite, two textures, vs bare GL"),
		[&] { return callsOf([&] { for (int i = 0; i < DRAWS; i++) engineDraw(c.textures[i & 1]); }, d.engine); },
		[&] { return callsOf([&] { for (int i = 0; i < DRAWS; i++) rawDraw(c.textures[i & 1]); }, d.raw); }, d.check());
}
DIDO_FIGURE(BM_GLCallsAlternatingTextures);

void BM_GLCallsOneTextureTime(benchmark::State &state)
{
	Context &c = context();
	removeCounters();
	bench::Figure f;
	f.name = "1,000 sprite draws: state cache vs bare GL";
	f.items = DRAWS;
	f.unit = "draw";
	f.goal = 1.1;
	f.turns = 15;
	// Both draw the same points into a cleared framebuffer.
	std::string engineShot, rawShot;
	auto clear = [] {
		glClearColor(0, 0, 0, 1);
		glClear(GL_COLOR_BUFFER_BIT);
	};
	bench::compare(state, f,
		[&] {
			clear();
			double t = bench::timeOf([&] {
				for (int i = 0; i < DRAWS; i++)
					engineDraw(c.textures[0]);
				glFinish();
			});
			engineShot = framebuffer();
			return t;
		},
		[&] {
			clear();
			double t = bench::timeOf([&] {
				for (int i = 0; i < DRAWS; i++)
					rawDraw(c.textures[0]);
				glFinish();
			});
			rawShot = framebuffer();
			return t;
		},
		[&] { return bench::same("framebuffer", engineShot, rawShot); });
}
DIDO_FIGURE(BM_GLCallsOneTextureTime);

// Restoring a state equal to the current one against restoring it whole.
void BM_GLCallsEqualStateRestore(benchmark::State &state)
{
	context();
	opengl::Graphics g;
	g.setMode(64, 64);
	installCounters();
	opengl::Graphics::DisplayState same = g.getState();
	bench::Figure f = callFigure("GL calls, equal state restore vs whole");
	f.items = 1;
	// Both leave the context in the state restored.
	const std::string expected = glState();
	std::string engineState, rawState;
	long drawn = 0;
	bench::compare(state, f,
		[&] {
			double n = callsOf([&] { g.restoreStateChecked(same); }, drawn);
			engineState = glState();
			return n;
		},
		[&] {
			double n = callsOf([&] { g.restoreState(same); }, drawn);
			rawState = glState();
			return n;
		},
		[&] { return bench::same("GL state", engineState, expected) + bench::same("GL state", engineState, rawState); });
	removeCounters();
}
DIDO_FIGURE(BM_GLCallsEqualStateRestore);

} // anonymous
