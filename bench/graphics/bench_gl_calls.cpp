// GL calls the renderer core sends per frame, counted at the loader's
// pointers on Mesa's OpenGL ES context, against the same draws issued as bare
// GL calls: one texture and two alternating ones, and an equal state restored
// (a pop to the same state) against a whole restore. The frame time is held
// against the bare calls too.
#include "compare.h"
#include "es_window.h"
#include "modules/graphics/opengl/Graphics.h"
#include "modules/graphics/opengl/OpenGL.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using namespace dido;
using namespace dido::graphics;
using namespace dido::graphics::opengl;

namespace
{

long calls = 0;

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
WRAP(glDrawArrays, (GLenum m, GLint f, GLsizei c), (m, f, c))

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
}

const int DRAWS = 1000;

// GL calls one run of f sends.
template <typename F>
double callsOf(F &&f)
{
	calls = 0;
	f();
	return (double) calls;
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
	bench::compare(state, callFigure("GL calls a sprite, one texture, vs bare GL"),
		[&] { return callsOf([&] { for (int i = 0; i < DRAWS; i++) engineDraw(c.textures[0]); }); },
		[&] { return callsOf([&] { for (int i = 0; i < DRAWS; i++) rawDraw(c.textures[0]); }); });
}
DIDO_FIGURE(BM_GLCallsOneTexture);

void BM_GLCallsAlternatingTextures(benchmark::State &state)
{
	Context &c = context();
	installCounters();
	bench::compare(state, callFigure("GL calls a sprite, two textures, vs bare GL"),
		[&] { return callsOf([&] { for (int i = 0; i < DRAWS; i++) engineDraw(c.textures[i & 1]); }); },
		[&] { return callsOf([&] { for (int i = 0; i < DRAWS; i++) rawDraw(c.textures[i & 1]); }); });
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
	bench::compare(state, f,
		[&] {
			return bench::timeOf([&] {
				for (int i = 0; i < DRAWS; i++)
					engineDraw(c.textures[0]);
				glFinish();
			});
		},
		[&] {
			return bench::timeOf([&] {
				for (int i = 0; i < DRAWS; i++)
					rawDraw(c.textures[0]);
				glFinish();
			});
		});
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
	bench::compare(state, f, [&] { return callsOf([&] { g.restoreStateChecked(same); }); },
		[&] { return callsOf([&] { g.restoreState(same); }); });
	removeCounters();
}
DIDO_FIGURE(BM_GLCallsEqualStateRestore);

} // anonymous
