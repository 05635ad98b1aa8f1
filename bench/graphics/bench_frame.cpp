// The typical frame of a 2D game through dido.graphics from Lua beside plain C
// on the same Mesa OpenGL ES context: 2,000 small images drawn one draw()
// each with their own position, rotation and scale, from 8 textures in runs
// of 25; 20 lines of text that change every frame; 300 particles updated and
// drawn. Two plain C programs draw the same frames: one issuing the same
// unbatched calls (a matrix uniform, the quad's pointers and one draw per
// sprite, one draw per line of text), and one drawing them the fastest honest
// way (every quad transformed on the CPU into one stream buffer, one draw per
// texture run). Each turn draws 10 frames; the main thread's CPU time is
// counted (llvmpipe rasterizes on threads of its own, and both sides make the
// same pixels), and the last frame's pixels are compared between the sides.
//
// The frame kinds that stress a batcher each way follow, every one against
// plain C drawing the same frame batched: images that switch texture at
// every draw (C: one strip a draw from one stream buffer), images of one
// texture in a colour each, short prints, tiles drawn through quads, and
// filled shapes (C: one indexed triangle list). Each kind also has a twin
// whose C side runs the kind's Lua as well, on bindings that only read their
// arguments: the least a Lua engine could cost for the frame.
//
// Last, the ways of feeding the driver, both sides plain C: the typical
// frame's sprites and the shapes frame from client memory, one texture run at
// a time, or from a stream buffer refilled for each run, beside one stream
// buffer filled once a frame.
// DIDO_BENCH_GL=desktop runs every figure here on a desktop OpenGL context.
#include "../compare.h"
#include "es_window.h"
#include "common/runtime.h"
#include "modules/font/Rasterizer.h"
#include "modules/graphics/opengl/Font.h"
#include "modules/graphics/opengl/Graphics.h"
#include "modules/graphics/opengl/Image.h"
#include "modules/graphics/opengl/OpenGL.h"
#include "modules/graphics/opengl/Shader.h"
// The plain C side calls GL itself, through the engine's loader.
#include <glad/gl.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace dido;
using namespace dido::graphics;
using namespace dido::graphics::opengl;

namespace
{

const int SPRITES = 2000;
const int RUN = 25;
const int TEXTURES = 8;
const int LINES = 20;
const int PARTICLES = 300;
const int FRAMES = 10;

// The kinds themselves, plain Lua over the engine's objects, in a file of
// their own that a game runs too: the engine's state and the bare bindings'
// one below each load it.
const char *const KIND_FILE = DIDO_BENCH_FRAME_KINDS;

// The game's own state: sprite i's x, y, angle and scale, made the same way
// on both sides.
struct SpriteState
{
	float x, y, r, s;
};

SpriteState spriteState(int i)
{
	return {(float) ((i * 37) % 240 + 8), (float) ((i * 53) % 240 + 8), (float) (i % 17) * 0.37f,
		0.75f + (float) (i % 5) * 0.25f};
}

lua_State *frameState()
{
	static lua_State *L = nullptr;
	if (L != nullptr)
		return L;

	L = bench::openGraphicsState();
	if (luaL_dofile(L, KIND_FILE) != 0)
	{
		fprintf(stderr, "bench setup: %s\n", lua_tostring(L, -1));
		exit(1);
	}
	const char *setup = R"(
		if not dido.window.isOpen() then assert(dido.window.setMode(256, 256)) end
		local g = dido.graphics
		textures = kindTextures()
		sprites = {}
		for i = 1, 2000 do
			sprites[i] = {(i * 37) % 240 + 8, (i * 53) % 240 + 8, (i % 17) * 0.37, 0.75 + (i % 5) * 0.25}
		end
		rasterizer = dido.font.newRasterizer()
		font = g.newFont(rasterizer)
		particles = g.newParticleSystem(textures[1], 300)
		particles:setParticleLifetime(100000)
		particles:emit(300)
		frameNumber = 0
		function frame()
			frameNumber = frameNumber + 1
			local g, draw, tex, sp, floor = dido.graphics, dido.graphics.draw, textures, sprites, math.floor
			g.clear(0, 0, 0, 255)
			g.setFont(font)
			for i = 1, 2000 do
				local s = sp[i]
				draw(tex[floor((i - 1) / 25) % 8 + 1], s[1], s[2], s[3], s[4], s[4], 4, 4)
			end
			for l = 1, 20 do
				g.print(string.format("line %d score %d", l, frameNumber * 37 + l), 8, l * 12)
			end
			particles:update(1 / 60)
			draw(particles, 128, 128)
		end
		function frames(n)
			frameNumber = 0
			for i = 1, n do frame() end
		end
	)";
	if (luaL_dostring(L, setup) != 0)
	{
		fprintf(stderr, "bench setup: %s\n", lua_tostring(L, -1));
		exit(1);
	}
	return L;
}

// What the plain C programs know of the scene: the textures' names, the font
// baked once (each printable character's quad, advance and kerning against
// the others) and the shader's matrix uniform.
struct Scene
{
	GLuint textures[TEXTURES] = {};
	GLuint atlas = 0;
	Font::GlyphVertex glyphs[128][4] = {};
	bool hasQuad[128] = {};
	float spacing[128] = {};
	float kerning[128][128] = {};
	GLint mvp = -1;
	GLuint indices = 0;

	// The default shader's code in a program of its own, so the engine's
	// record of its uniforms stays true.
	GLuint program = 0;

	// The whole transform of the next draws (projection times model-view).
	// Desktop GL's default shader reads it from the fixed-function matrices.
	void setMatrix(const float *m) const
	{
		if (mvp >= 0)
		{
			glUniformMatrix4fv(mvp, 1, GL_FALSE, m);
			return;
		}
		glMatrixMode(GL_PROJECTION);
		glLoadMatrixf(m);
		glMatrixMode(GL_MODELVIEW);
		glLoadIdentity();
	}
};

Scene &scene()
{
	static Scene *s = nullptr;
	if (s != nullptr)
		return *s;
	s = new Scene;
	lua_State *L = frameState();

	lua_getglobal(L, "textures");
	for (int t = 0; t < TEXTURES; t++)
	{
		lua_rawgeti(L, -1, t + 1);
		s->textures[t] = luax_checktype<Image>(L, -1, TYPE_IMAGE)->getHandle();
		lua_pop(L, 1);
	}
	lua_pop(L, 1);

	lua_getglobal(L, "font");
	Font *font = luax_checktype<Font>(L, -1, TYPE_FONT);
	lua_pop(L, 1);
	lua_getglobal(L, "rasterizer");
	font::Rasterizer *rasterizer = luax_checktype<font::Rasterizer>(L, -1, TYPE_RASTERIZER);
	lua_pop(L, 1);
	// Every character once, so the atlas holds them all before any is baked.
	std::string all;
	for (int c = 32; c < 127; c++)
		all += (char) c;
	std::vector<Font::GlyphVertex> scratch;
	font->generateVertices(all, scratch);
	for (int c = 32; c < 127; c++)
	{
		std::vector<Font::GlyphVertex> v;
		std::vector<Font::DrawCommand> commands = font->generateVertices(std::string(1, (char) c), v);
		if (v.size() == 4)
		{
			s->hasQuad[c] = true;
			for (int k = 0; k < 4; k++)
				s->glyphs[c][k] = v[k];
			s->atlas = commands[0].texture;
		}
		s->spacing[c] = (float) font->getWidth((char) c);
		for (int d = 32; d < 127; d++)
			s->kerning[c][d] = rasterizer->getKerning((uint32_t) c, (uint32_t) d);
	}

	const Shader::ShaderSource &code = Shader::defaultCode[gl.getCaps().es ? 1 : 0][isGammaCorrect() ? 1 : 0];
	s->program = glCreateProgram();
	for (int stage = 0; stage < 2; stage++)
	{
		GLuint shader = glCreateShader(stage == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
		const char *src = stage == 0 ? code.vertex.c_str() : code.pixel.c_str();
		glShaderSource(shader, 1, &src, nullptr);
		glCompileShader(shader);
		glAttachShader(s->program, shader);
		glDeleteShader(shader);
	}
	const char *attribs[] = {"VertexPosition", "VertexTexCoord", "VertexColor", "ConstantColor"};
	for (GLuint a = 0; a < 4; a++)
		glBindAttribLocation(s->program, a, attribs[a]);
	glLinkProgram(s->program);
	s->mvp = glGetUniformLocation(s->program, "TransformProjectionMatrix");
	GLint screen = glGetUniformLocation(s->program, "dido_ScreenSize");
	GLint pointsize = glGetUniformLocation(s->program, "dido_PointSize");
	GLuint was = gl.getProgram();
	glUseProgram(s->program);
	if (screen >= 0)
	{
		const GLfloat params[4] = {256, 256, -1, 256};
		glUniform4fv(screen, 1, params);
	}
	if (pointsize >= 0)
		glUniform1f(pointsize, 1);
	glUseProgram(was);

	std::vector<GLushort> list((size_t) SPRITES * 6);
	for (int q = 0; q < SPRITES; q++)
	{
		GLushort b = (GLushort) (q * 4);
		GLushort quad[6] = {b, (GLushort) (b + 1), (GLushort) (b + 2), (GLushort) (b + 2), (GLushort) (b + 1), (GLushort) (b + 3)};
		std::copy(quad, quad + 6, &list[(size_t) q * 6]);
	}
	glGenBuffers(1, &s->indices);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s->indices);
	glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) (list.size() * 2), list.data(), GL_STATIC_DRAW);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
	return *s;
}

// A 2D affine transform: x' = a x + c y + e, y' = b x + d y + f.
struct Affine
{
	float a, b, c, d, e, f;

	// Shear, scale and rotation about the origin offset, which lands on (x, y).
	static Affine of(float x, float y, float angle, float sx, float sy, float ox, float oy)
	{
		float co = cosf(angle), si = sinf(angle);
		Affine m{co * sx, si * sx, -si * sy, co * sy, 0, 0};
		m.e = x - ox * m.a - oy * m.c;
		m.f = y - ox * m.b - oy * m.d;
		return m;
	}

	// The column-major 4x4 of projection p times this.
	void times(const float *p, float *out) const
	{
		const float m[16] = {a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0, e, f, 0, 1};
		for (int col = 0; col < 4; col++)
			for (int row = 0; row < 4; row++)
			{
				float v = 0;
				for (int k = 0; k < 4; k++)
					v += p[k * 4 + row] * m[col * 4 + k];
				out[col * 4 + row] = v;
			}
	}
};

// An 8 x 8 texture's own quad, as the engine's Image holds it.
const Vertex TEXTURE_QUAD[4] = {{0, 0, 0, 0, 255, 255, 255, 255}, {0, 8, 0, 1, 255, 255, 255, 255},
	{8, 0, 1, 0, 255, 255, 255, 255}, {8, 8, 1, 1, 255, 255, 255, 255}};

void clearFrame()
{
	glClearColor(0, 0, 0, 1);
	glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// How a batched C program hands its vertices to the driver.
enum Feed
{
	// One stream buffer filled once a frame, each texture run drawn at its
	// offset.
	FEED_FRAME_BUFFER,
	// Each run's vertices from client memory as it is drawn, as the engine
	// sends a gathered draw.
	FEED_CLIENT,
	// One stream buffer refilled with each run's vertices.
	FEED_RUN_BUFFER
};

// The standard vertex's position and texture coordinate arrays at base: a
// pointer into client memory, or null for the start of the bound buffer.
void pointVertexArrays(const Vertex *base, bool colors)
{
	uintptr_t b = (uintptr_t) base;
	glVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (const void *) (b + offsetof(Vertex, x)));
	glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (const void *) (b + offsetof(Vertex, s)));
	if (colors)
		glVertexAttribPointer(ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), (const void *) (b + offsetof(Vertex, r)));
}

struct Particle
{
	float x, y, vx, vy, life;
};

// What both C programs keep between frames and reuse within them.
struct CState
{
	std::vector<SpriteState> sprites;
	std::vector<Particle> particles;
	std::vector<Vertex> spriteVerts;
	std::vector<Font::GlyphVertex> glyphVerts;
	std::vector<Vertex> particleVerts;
	std::vector<GLushort> glyphIndices;
	GLuint stream = 0;

	CState()
	{
		for (int i = 1; i <= SPRITES; i++)
			sprites.push_back(spriteState(i));
		spriteVerts.resize((size_t) SPRITES * 4);
		glyphVerts.reserve(4096);
		particleVerts.resize((size_t) PARTICLES * 4);
		glyphIndices.resize(4096 * 6);
		for (int q = 0; q < 4096; q++)
		{
			GLushort b = (GLushort) (q * 4);
			GLushort quad[6] = {b, (GLushort) (b + 1), (GLushort) (b + 2), (GLushort) (b + 2), (GLushort) (b + 1), (GLushort) (b + 3)};
			std::copy(quad, quad + 6, &glyphIndices[(size_t) q * 6]);
		}
		glGenBuffers(1, &stream);
	}

	void reset()
	{
		particles.assign(PARTICLES, Particle{0, 0, 0, 0, 100000});
	}

	// One line of text laid out from the baked font at (x, y), appended.
	void layout(const Scene &s, const char *text, float x, float y)
	{
		float dx = 0;
		int prev = 0;
		for (const char *p = text; *p; p++)
		{
			int c = (unsigned char) *p;
			float k = prev != 0 ? s.kerning[prev][c] : 0.0f;
			if (s.hasQuad[c])
			{
				for (int v = 0; v < 4; v++)
				{
					Font::GlyphVertex g = s.glyphs[c][v];
					g.x += dx + k + x;
					g.y += y;
					glyphVerts.push_back(g);
				}
			}
			dx += k + s.spacing[c];
			prev = c;
		}
	}

	void updateParticles()
	{
		for (Particle &p : particles)
		{
			p.life -= 1.0f / 60.0f;
			p.x += p.vx / 60.0f;
			p.y += p.vy / 60.0f;
		}
		Vertex *out = particleVerts.data();
		for (const Particle &p : particles)
		{
			for (int i = 0; i < 4; i++, out++)
			{
				*out = TEXTURE_QUAD[i];
				out->x += p.x - 4;
				out->y += p.y - 4;
			}
		}
	}

	void drawParticles(const Scene &s, const float *proj)
	{
		float m[16];
		Affine{1, 0, 0, 1, 128, 128}.times(proj, m);
		s.setMatrix(m);
		gl.bindTexture(s.textures[0]);
		gl.useVertexAttribArrays(ATTRIBFLAG_POS | ATTRIBFLAG_TEXCOORD | ATTRIBFLAG_COLOR);
		glVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), &particleVerts[0].x);
		glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), &particleVerts[0].s);
		glVertexAttribPointer(ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), &particleVerts[0].r);
		glDrawElements(GL_TRIANGLES, PARTICLES * 6, GL_UNSIGNED_SHORT, glyphIndices.data());
		gl.useVertexAttribArrays(ATTRIBFLAG_POS | ATTRIBFLAG_TEXCOORD);
	}

	void drawText(const Scene &s, const float *proj, int frame, bool oneDraw)
	{
		glyphVerts.clear();
		float m[16];
		Affine{1, 0, 0, 1, 0, 0}.times(proj, m);
		s.setMatrix(m);
		gl.bindTexture(s.atlas);
		gl.useVertexAttribArrays(ATTRIBFLAG_POS | ATTRIBFLAG_TEXCOORD | ATTRIBFLAG_COLOR);
		size_t drawn = 0;
		for (int l = 1; l <= LINES; l++)
		{
			char text[64];
			snprintf(text, sizeof(text), "line %d score %d", l, frame * 37 + l);
			layout(s, text, 8, (float) (l * 12));
			if (oneDraw && l < LINES)
				continue;
			const Font::GlyphVertex *v = &glyphVerts[drawn];
			glVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, 16, &v->x);
			glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_UNSIGNED_SHORT, GL_TRUE, 16, &v->s);
			glVertexAttribPointer(ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 16, &v->color.r);
			glDrawElements(GL_TRIANGLES, (GLsizei) ((glyphVerts.size() - drawn) / 4 * 6), GL_UNSIGNED_SHORT, glyphIndices.data());
			drawn = glyphVerts.size();
		}
		gl.useVertexAttribArrays(ATTRIBFLAG_POS | ATTRIBFLAG_TEXCOORD);
	}

	// Every sprite its own draw, with its own matrix, as an unbatched
	// renderer issues it.
	void frameUnbatched(const Scene &s, int frame)
	{
		const float *proj = gl.matrices.projection.back().getElements();
		clearFrame();
		glVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), &TEXTURE_QUAD[0].x);
		glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), &TEXTURE_QUAD[0].s);
		for (int i = 0; i < SPRITES; i++)
		{
			const SpriteState &sp = sprites[(size_t) i];
			float m[16];
			Affine::of(sp.x, sp.y, sp.r, sp.s, sp.s, 4, 4).times(proj, m);
			gl.bindTexture(s.textures[(i / RUN) % TEXTURES]);
			s.setMatrix(m);
			glVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), &TEXTURE_QUAD[0].x);
			glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), &TEXTURE_QUAD[0].s);
			glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
		}
		drawText(s, proj, frame, false);
		updateParticles();
		drawParticles(s, proj);
	}

	// Sprites first to first + count through their transforms into out.
	void transformSprites(int first, int count, Vertex *out)
	{
		for (int i = first; i < first + count; i++)
		{
			const SpriteState &sp = sprites[(size_t) i];
			Affine m = Affine::of(sp.x, sp.y, sp.r, sp.s, sp.s, 4, 4);
			for (int k = 0; k < 4; k++, out++)
			{
				const Vertex &v = TEXTURE_QUAD[k];
				*out = v;
				out->x = m.a * v.x + m.c * v.y + m.e;
				out->y = m.b * v.x + m.d * v.y + m.f;
			}
		}
	}

	// Every quad transformed on the CPU, one draw per texture run: all of
	// them into one stream buffer at once, or each run as it is drawn.
	void frameBatched(const Scene &s, int frame, Feed feed = FEED_FRAME_BUFFER)
	{
		const float *proj = gl.matrices.projection.back().getElements();
		clearFrame();
		s.setMatrix(proj);
		glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indices);
		if (feed == FEED_FRAME_BUFFER)
		{
			transformSprites(0, SPRITES, spriteVerts.data());
			glBindBuffer(GL_ARRAY_BUFFER, stream);
			glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr) (spriteVerts.size() * sizeof(Vertex)), spriteVerts.data(), GL_STREAM_DRAW);
			pointVertexArrays(nullptr, false);
			glBindBuffer(GL_ARRAY_BUFFER, 0);
			for (int run = 0; run < SPRITES / RUN; run++)
			{
				gl.bindTexture(s.textures[run % TEXTURES]);
				glDrawElements(GL_TRIANGLES, RUN * 6, GL_UNSIGNED_SHORT, (const void *) (size_t) (run * RUN * 6 * 2));
			}
		}
		else
		{
			// Every run from the start of the same storage, as the engine
			// gathers each into the start of its own.
			glBindBuffer(GL_ARRAY_BUFFER, feed == FEED_RUN_BUFFER ? stream : 0);
			pointVertexArrays(feed == FEED_RUN_BUFFER ? nullptr : spriteVerts.data(), false);
			for (int run = 0; run < SPRITES / RUN; run++)
			{
				transformSprites(run * RUN, RUN, spriteVerts.data());
				if (feed == FEED_RUN_BUFFER)
					glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr) (RUN * 4 * sizeof(Vertex)), spriteVerts.data(), GL_STREAM_DRAW);
				gl.bindTexture(s.textures[run % TEXTURES]);
				glDrawElements(GL_TRIANGLES, RUN * 6, GL_UNSIGNED_SHORT, nullptr);
			}
			glBindBuffer(GL_ARRAY_BUFFER, 0);
		}
		glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
		drawText(s, proj, frame, true);
		updateParticles();
		drawParticles(s, proj);
	}
};

std::vector<unsigned char> pixels()
{
	std::vector<unsigned char> p(256 * 256 * 4);
	glReadPixels(0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
	return p;
}

// The engine's picture against the C program's: how many pixels differ by
// more than one step in a channel. Sprites turned on the CPU and on the GPU
// may cover an edge pixel differently, so a few hundredths of a percent may.
bench::Check samePixels(const std::vector<unsigned char> &engine, const std::vector<unsigned char> &raw)
{
	return [&engine, &raw] {
		size_t lit = 0, differ = 0;
		for (size_t i = 0; i < engine.size(); i += 4)
		{
			lit += engine[i] != 0 || engine[i + 1] != 0 || engine[i + 2] != 0;
			for (int k = 0; k < 4; k++)
			{
				if (std::abs((int) engine[i + k] - (int) raw[i + k]) > 1)
				{
					differ++;
					break;
				}
			}
		}
		if (lit < 1000)
			return std::string("the engine drew almost nothing");
		if (differ * 1000 > engine.size() / 4)
			return "pixels differ: " + std::to_string(differ) + " of " + std::to_string(engine.size() / 4);
		return std::string();
	};
}

// The engine's turn: the Lua function and arguments push pushes (it returns
// how many arguments), called and finished, its CPU time; its last picture
// is kept. A Lua error fails the figure.
// Calls the function under its args arguments; a Lua error fails the figure.
void callOrFail(lua_State *L, int args)
{
	if (lua_pcall(L, args, 0, 0) != 0)
	{
		std::string message = lua_tostring(L, -1);
		lua_pop(L, 1);
		throw bench::Failure(message);
	}
}

double engineTurn(lua_State *L, std::vector<unsigned char> &picture, const std::function<int()> &push)
{
	// What is still gathered goes out with the finish, as present sends it
	// at the end of a real frame.
	double t = bench::cpuTimeOf([&] {
		callOrFail(L, push());
		gl.finish();
	});
	picture = pixels();
	return t;
}

// A C program's turn: FRAMES frames drawn by frame(n) with its own program
// and arrays, finished, its CPU time; its last picture is kept. The engine's
// record of the program and the arrays stays true.
double cTurn(const Scene &s, std::vector<unsigned char> &picture, const std::function<void(int)> &frame)
{
	gl.useProgram(s.program);
	gl.useVertexAttribArrays(ATTRIBFLAG_POS | ATTRIBFLAG_TEXCOORD);
	// Desktop GL's matrices are the engine's too: kept as they were.
	bool fixedMatrices = s.mvp < 0;
	if (fixedMatrices)
	{
		glMatrixMode(GL_PROJECTION);
		glPushMatrix();
		glMatrixMode(GL_MODELVIEW);
		glPushMatrix();
	}
	double t = bench::cpuTimeOf([&] {
		for (int n = 1; n <= FRAMES; n++)
			frame(n);
		glFinish();
	});
	picture = pixels();
	if (fixedMatrices)
	{
		glMatrixMode(GL_PROJECTION);
		glPopMatrix();
		glMatrixMode(GL_MODELVIEW);
		glPopMatrix();
	}
	gl.forgetState();
	gl.useVertexAttribArrays(ATTRIBFLAG_POS | ATTRIBFLAG_TEXCOORD);
	gl.useProgram(Shader::getCurrent()->getProgram());
	return t;
}

CState &cState()
{
	static CState *c = new CState;
	return *c;
}

// A figure's name, marked when it runs on desktop GL.
std::string figureName(const std::string &name)
{
	return bench::desktopGL() ? name + " (desktop GL)" : name;
}

void frameFigure(benchmark::State &state, bool batched)
{
	lua_State *L = frameState();
	Scene &s = scene();
	CState *c = &cState();

	lua_getglobal(L, "frames");
	int frames = luaL_ref(L, LUA_REGISTRYINDEX);

	std::vector<unsigned char> enginePixels, rawPixels;
	bench::Figure f;
	f.name = figureName(batched ? "typical frame: Lua engine vs batched C" : "typical frame: Lua engine vs unbatched C");
	f.items = FRAMES;
	f.unit = "frame";
	f.goal = batched ? 1.2 : 0;
	f.turns = 15;
	bench::compare(state, f,
		[&] {
			return engineTurn(L, enginePixels, [&] {
				lua_rawgeti(L, LUA_REGISTRYINDEX, frames);
				lua_pushinteger(L, FRAMES);
				return 1;
			});
		},
		[&] {
			c->reset();
			return cTurn(s, rawPixels, [&](int n) {
				if (batched)
					c->frameBatched(s, n);
				else
					c->frameUnbatched(s, n);
			});
		},
		samePixels(enginePixels, rawPixels));
	luaL_unref(L, LUA_REGISTRYINDEX, frames);
}

void BM_TypicalFrame(benchmark::State &state)
{
	frameFigure(state, false);
}
DIDO_FIGURE(BM_TypicalFrame);

void BM_TypicalFrameBatched(benchmark::State &state)
{
	frameFigure(state, true);
}
DIDO_FIGURE(BM_TypicalFrameBatched);

// The frame kinds. Sprites are drawn at a quarter of their size, so the
// frames are bound by the CPU, not by filling pixels.
const int KIND_SPRITES = 2000;
const int KIND_PRINTS = 200;
const int KIND_TILES_X = 40, KIND_TILES_Y = 30;
const int KIND_SHAPE_GROUPS = 500; // each 4 rectangles, a circle and a line
const int KIND_CIRCLE_POINTS = 12;
const char *const KIND_TEXT = "The quick brown fox jumps over a dog";

struct KindState
{
	std::vector<SpriteState> sprites;
	std::vector<Vertex> verts;
	std::vector<GLushort> shapeIndices;
	std::vector<GLushort> indices;
	GLuint stream = 0;
	GLuint indexBuffer = 0;
	GLuint atlas = 0;

	KindState()
	{
		// Quad indices for 8,192 quads: the prints' glyphs in one draw.
		indices.resize(8192 * 6);
		for (int q = 0; q < 8192; q++)
		{
			GLushort b = (GLushort) (q * 4);
			GLushort quad[6] = {b, (GLushort) (b + 1), (GLushort) (b + 2), (GLushort) (b + 2), (GLushort) (b + 1), (GLushort) (b + 3)};
			std::copy(quad, quad + 6, &indices[(size_t) q * 6]);
		}
		for (int i = 1; i <= KIND_SPRITES; i++)
			sprites.push_back({(float) ((i * 37) % 251 + 2), (float) ((i * 53) % 241 + 2), (float) (i % 17) * 0.37f, 0.25f});
		glGenBuffers(1, &stream);
		glGenBuffers(1, &indexBuffer);
		glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
		glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) (indices.size() * 2), indices.data(), GL_STATIC_DRAW);
		glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
		lua_State *L = frameState();
		lua_getglobal(L, "atlas");
		atlas = luax_checktype<Image>(L, -1, TYPE_IMAGE)->getHandle();
		lua_pop(L, 1);
	}

	// The frame's vertices into the stream buffer, once (or left in client
	// memory, drawn from there).
	template <typename V>
	void upload(const std::vector<V> &v, bool colors, Feed feed = FEED_FRAME_BUFFER)
	{
		gl.useVertexAttribArrays(ATTRIBFLAG_POS | ATTRIBFLAG_TEXCOORD | (colors ? ATTRIBFLAG_COLOR : 0));
		if (feed == FEED_CLIENT)
		{
			pointVertexArrays((const Vertex *) v.data(), true);
			return;
		}
		glBindBuffer(GL_ARRAY_BUFFER, stream);
		glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr) (v.size() * sizeof(V)), v.data(), GL_STREAM_DRAW);
		if (sizeof(V) == sizeof(Vertex))
			pointVertexArrays(nullptr, true);
		else
		{
			glVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, 16, (const void *) 0);
			glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_UNSIGNED_SHORT, GL_TRUE, 16, (const void *) 8);
			glVertexAttribPointer(ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 16, (const void *) 12);
		}
		glBindBuffer(GL_ARRAY_BUFFER, 0);
	}

	void quads(size_t count)
	{
		glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
		glDrawElements(GL_TRIANGLES, (GLsizei) (count * 6), GL_UNSIGNED_SHORT, nullptr);
		glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
	}

	void sprite(const SpriteState &sp, const unsigned char *color)
	{
		Affine m = Affine::of(sp.x, sp.y, sp.r, 0.25f, 0.25f, 4, 4);
		for (int k = 0; k < 4; k++)
		{
			Vertex v = TEXTURE_QUAD[k];
			v.x = m.a * TEXTURE_QUAD[k].x + m.c * TEXTURE_QUAD[k].y + m.e;
			v.y = m.b * TEXTURE_QUAD[k].x + m.d * TEXTURE_QUAD[k].y + m.f;
			memcpy(&v.r, color, 4);
			verts.push_back(v);
		}
	}

	void switching(const Scene &s)
	{
		verts.clear();
		const unsigned char white[4] = {255, 255, 255, 255};
		for (int i = 0; i < KIND_SPRITES; i++)
			sprite(sprites[(size_t) i], white);
		upload(verts, false);
		for (int i = 0; i < KIND_SPRITES; i++)
		{
			gl.bindTexture(s.textures[i % TEXTURES]);
			glDrawArrays(GL_TRIANGLE_STRIP, i * 4, 4);
		}
	}

	void colors(const Scene &s)
	{
		verts.clear();
		for (int i = 1; i <= KIND_SPRITES; i++)
		{
			const unsigned char c[4] = {(unsigned char) ((i * 7) % 256), (unsigned char) ((i * 13) % 256),
				(unsigned char) ((i * 29) % 256), 255};
			sprite(sprites[(size_t) i - 1], c);
		}
		upload(verts, true);
		gl.bindTexture(s.textures[0]);
		quads(KIND_SPRITES);
	}

	void text(const Scene &s, CState &c)
	{
		c.glyphVerts.clear();
		for (int l = 1; l <= KIND_PRINTS; l++)
		{
			char line[64];
			snprintf(line, sizeof(line), "%03d %s", l, KIND_TEXT);
			c.layout(s, line, (float) ((l % 4) * 8), (float) (((l - 1) % 20) * 12));
		}
		upload(c.glyphVerts, true);
		gl.bindTexture(s.atlas);
		quads(c.glyphVerts.size() / 4);
	}

	void tiles()
	{
		verts.clear();
		for (int y = 0; y < KIND_TILES_Y; y++)
			for (int x = 0; x < KIND_TILES_X; x++)
			{
				int q = (x + y * KIND_TILES_X) % 16;
				double qx = (q % 4) * 8, qy = (q / 4) * 8;
				const double px[4] = {0, 0, 8, 8}, py[4] = {0, 8, 0, 8};
				const double tx[4] = {qx, qx, qx + 8, qx + 8}, ty[4] = {qy, qy + 8, qy, qy + 8};
				for (int k = 0; k < 4; k++)
				{
					Vertex v;
					v.x = (float) px[k] * 0.25f + (float) (x * 2);
					v.y = (float) py[k] * 0.25f + (float) (y * 2);
					v.s = (float) (tx[k] / 32);
					v.t = (float) (ty[k] / 32);
					v.r = v.g = v.b = v.a = 255;
					verts.push_back(v);
				}
			}
		upload(verts, false);
		gl.bindTexture(atlas);
		quads((size_t) KIND_TILES_X * KIND_TILES_Y);
	}

	// One shape's vertices in a colour, and its triangles as a fan or a
	// strip over them.
	void shape(const float *p, int n, bool strip, const unsigned char *c)
	{
		GLushort base = (GLushort) verts.size();
		for (int k = 0; k < n; k++)
		{
			Vertex v = {p[k * 2], p[k * 2 + 1], 0, 0, c[0], c[1], c[2], c[3]};
			verts.push_back(v);
		}
		for (int k = 1; k + 1 < n; k++)
		{
			GLushort a = strip ? (GLushort) (base + k - 1) : base;
			shapeIndices.push_back(a);
			shapeIndices.push_back((GLushort) (base + k));
			shapeIndices.push_back((GLushort) (base + k + 1));
		}
	}

	void shapes(Feed feed = FEED_FRAME_BUFFER)
	{
		verts.clear();
		shapeIndices.clear();
		const unsigned char red[4] = {255, 64, 64, 255}, green[4] = {64, 255, 64, 255}, blue[4] = {64, 64, 255, 255};
		for (int i = 0; i < KIND_SHAPE_GROUPS; i++)
		{
			float x = (float) ((i * 37) % 240 + 8), y = (float) ((i * 53) % 240 + 8);
			for (int k = 0; k < 4; k++)
			{
				float rx = x + (float) (k * 3);
				const float r[8] = {rx, y, rx, y + 2, rx + 2, y + 2, rx + 2, y};
				shape(r, 4, false, red);
			}
			// The circle's points as the engine makes them: an angle summed up.
			float circle[KIND_CIRCLE_POINTS * 2];
			float phi = 0, shift = 6.2831855f / (float) KIND_CIRCLE_POINTS;
			for (int k = 0; k < KIND_CIRCLE_POINTS; k++, phi += shift)
			{
				circle[k * 2] = x + 3 * cosf(phi);
				circle[k * 2 + 1] = y + 6 + 3 * sinf(phi);
			}
			shape(circle, KIND_CIRCLE_POINTS, false, green);
			// A rough line 2 wide: the segment's quad, as a strip.
			float dx = 9, dy = 3, h = 1.0f / sqrtf(dx * dx + dy * dy);
			float nx = -dy * h, ny = dx * h;
			float x0 = x, y0 = y + 10, x1 = x + 9, y1 = y + 13;
			const float line[8] = {x0 + nx, y0 + ny, x0 - nx, y0 - ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny};
			shape(line, 4, true, blue);
		}
		upload(verts, true, feed);
		gl.bindTexture(gl.getDefaultTexture());
		glDrawElements(GL_TRIANGLES, (GLsizei) shapeIndices.size(), GL_UNSIGNED_SHORT, shapeIndices.data());
	}
};

struct Kind
{
	const char *lua;
	const char *name;
};

// The frame kinds' Lua functions and their C side, made once; null when the
// script fails (the figure is failed).
KindState *kindState(benchmark::State &state)
{
	static KindState *k = nullptr;
	if (k == nullptr)
	{
		lua_State *L = frameState();
		if (luaL_dostring(L, "kindObjects()") != 0)
		{
			bench::fail(state, std::string("bench setup: ") + lua_tostring(L, -1));
			return nullptr;
		}
		k = new KindState;
	}
	return k;
}

// The least any binding adds to a frame: the same Lua, run by the
// interpreter alone as in the engine, calling bindings that only read and
// check their arguments. The C side plus this is the floor of what a Lua
// engine can cost for the frame with these calls.
namespace bare
{

enum Tag : uint32_t
{
	TAG_TEXTURE = 1,
	TAG_QUAD = 2,
	TAG_FONT = 3
};

volatile float sink;

bool isObject(lua_State *L, int idx, Tag tag)
{
	uint32_t *p = (uint32_t *) lua_touserdata(L, idx);
	return p != nullptr && *p == tag;
}

void checkObject(lua_State *L, int idx, Tag tag)
{
	if (!isObject(L, idx, tag))
		luaL_typerror(L, idx, "object");
}

// x, y, angle, sx, sy (sx), ox, oy, kx, ky from idx on.
void transform(lua_State *L, int idx)
{
	float x = (float) luaL_optnumber(L, idx, 0), y = (float) luaL_optnumber(L, idx + 1, 0);
	float a = (float) luaL_optnumber(L, idx + 2, 0), sx = (float) luaL_optnumber(L, idx + 3, 1);
	float sy = (float) luaL_optnumber(L, idx + 4, sx), ox = (float) luaL_optnumber(L, idx + 5, 0);
	float oy = (float) luaL_optnumber(L, idx + 6, 0), kx = (float) luaL_optnumber(L, idx + 7, 0);
	float ky = (float) luaL_optnumber(L, idx + 8, 0);
	sink = x + y + a + sx + sy + ox + oy + kx + ky;
}

void mode(lua_State *L, int idx)
{
	size_t len = 0;
	const char *m = luaL_checklstring(L, idx, &len);
	if (!(len == 4 && (memcmp(m, "fill", 4) == 0 || memcmp(m, "line", 4) == 0)))
		luaL_error(L, "Invalid draw mode: %s", m);
}

int draw(lua_State *L)
{
	checkObject(L, 1, TAG_TEXTURE);
	int idx = 2;
	if (isObject(L, 2, TAG_QUAD))
		idx = 3;
	transform(L, idx);
	return 0;
}

int setColor(lua_State *L)
{
	sink = (float) luaL_checknumber(L, 1) + (float) luaL_checknumber(L, 2) + (float) luaL_checknumber(L, 3) +
		(float) luaL_optnumber(L, 4, 255);
	return 0;
}

int clear(lua_State *L)
{
	for (int i = 1; i <= 4; i++)
		sink = (float) luaL_optnumber(L, i, 0);
	return 0;
}

int print(lua_State *L)
{
	size_t len = 0;
	sink = (float) luaL_checklstring(L, 1, &len)[0];
	transform(L, 2);
	return 0;
}

int rectangle(lua_State *L)
{
	mode(L, 1);
	sink = (float) luaL_checknumber(L, 2) + (float) luaL_checknumber(L, 3) + (float) luaL_checknumber(L, 4) +
		(float) luaL_checknumber(L, 5);
	return 0;
}

int circle(lua_State *L)
{
	mode(L, 1);
	sink = (float) luaL_checknumber(L, 2) + (float) luaL_checknumber(L, 3) + (float) luaL_checknumber(L, 4) +
		(float) luaL_optnumber(L, 5, 10);
	return 0;
}

int line(lua_State *L)
{
	int n = lua_gettop(L);
	if (n < 4 || n % 2 != 0)
		luaL_error(L, "Need at least two vertices to draw a line");
	for (int i = 1; i <= n; i++)
		sink = (float) luaL_checknumber(L, i);
	return 0;
}

int setLineWidth(lua_State *L)
{
	sink = (float) luaL_checknumber(L, 1);
	return 0;
}

int setLineStyle(lua_State *L)
{
	luaL_checkstring(L, 1);
	return 0;
}

int setFont(lua_State *L)
{
	checkObject(L, 1, TAG_FONT);
	return 0;
}

int getStats(lua_State *)
{
	return 0;
}

void pushObject(lua_State *L, Tag tag)
{
	*(uint32_t *) lua_newuserdata(L, sizeof(uint32_t)) = tag;
}

// Its own state with the kinds' objects and the bare bindings as
// dido.graphics; null (the figure failed) when the kinds' script fails.
lua_State *state(benchmark::State &bs)
{
	static lua_State *L = nullptr;
	if (L != nullptr)
		return L;
	lua_State *S = luax_newstate();
	static const luaL_Reg graphics[] = {{"draw", draw}, {"setColor", setColor}, {"clear", clear}, {"print", print},
		{"rectangle", rectangle}, {"circle", circle}, {"line", line}, {"setLineWidth", setLineWidth},
		{"setLineStyle", setLineStyle}, {"setFont", setFont}, {"getStats", getStats}, {nullptr, nullptr}};
	lua_newtable(S);
	lua_newtable(S);
	luaL_register(S, nullptr, graphics);
	lua_setfield(S, -2, "graphics");
	lua_setglobal(S, "dido");

	lua_newtable(S);
	for (int t = 1; t <= TEXTURES; t++)
	{
		pushObject(S, TAG_TEXTURE);
		lua_rawseti(S, -2, t);
	}
	lua_setglobal(S, "textures");
	pushObject(S, TAG_TEXTURE);
	lua_setglobal(S, "atlas");
	lua_newtable(S);
	for (int q = 1; q <= 16; q++)
	{
		pushObject(S, TAG_QUAD);
		lua_rawseti(S, -2, q);
	}
	lua_setglobal(S, "tiles");
	pushObject(S, TAG_FONT);
	lua_setglobal(S, "font");

	if (luaL_dofile(S, KIND_FILE) != 0)
	{
		bench::fail(bs, std::string("bare bindings setup: ") + lua_tostring(S, -1));
		lua_close(S);
		return nullptr;
	}
	L = S;
	return L;
}

} // bare

// kindFrames and its arguments for a turn of the kind: how many arguments.
int pushKindFrames(lua_State *L, const std::string &kind)
{
	lua_getglobal(L, "kindFrames");
	lua_pushstring(L, kind.c_str());
	lua_pushinteger(L, FRAMES);
	return 2;
}

// The kind's frames through the engine beside plain C drawing them batched;
// with bare, the C side also runs the kind's Lua on the bare bindings, which
// tells how far the engine is from the least a Lua engine could cost (such a
// figure has no goal of its own).
void kindFigure(benchmark::State &state, const Kind &kind, double goal, bool bare)
{
	lua_State *L = frameState();
	Scene &s = scene();
	CState *c = &cState();
	KindState *k = kindState(state);
	if (k == nullptr)
		return;
	lua_State *B = bare ? bare::state(state) : nullptr;
	if (bare && B == nullptr)
		return;

	std::vector<unsigned char> enginePixels, rawPixels;
	bench::Figure f;
	f.name = figureName(std::string("frame: ") + kind.name +
		(bare ? ": Lua engine vs batched C plus its Lua on bare bindings" : ": Lua engine vs batched C"));
	f.items = FRAMES;
	f.unit = "frame";
	f.goal = bare ? 0 : goal;
	f.turns = 15;
	std::string lua = kind.lua;
	bench::compare(state, f,
		[&] {
			return engineTurn(L, enginePixels, [&] { return pushKindFrames(L, lua); });
		},
		[&] {
			double t = cTurn(s, rawPixels, [&](int n) {
				if (n == 1)
					s.setMatrix(gl.matrices.projection.back().getElements());
				clearFrame();
				if (lua == "switching")
					k->switching(s);
				else if (lua == "colors")
					k->colors(s);
				else if (lua == "text")
					k->text(s, *c);
				else if (lua == "tiles")
					k->tiles();
				else
					k->shapes();
			});
			if (bare)
				t += bench::cpuTimeOf([&] { callOrFail(B, pushKindFrames(B, lua)); });
			return t;
		},
		samePixels(enginePixels, rawPixels));
}

// Each kind's figure, registered under its benchmark name.
const struct
{
	const char *benchmark;
	Kind kind;
	double goal;
} KINDS[] = {
	{"BM_FrameTextureSwitches", {"switching", "2,000 images, each another texture"}, 1.0},
	{"BM_FrameColors", {"colors", "2,000 images, a colour each"}, 1.2},
	{"BM_FramePrints", {"text", "200 prints of 40 characters"}, 1.1},
	{"BM_FrameTiles", {"tiles", "1,200 tiles through quads"}, 1.1},
	{"BM_FrameShapes", {"shapes", "3,000 filled shapes"}, 1.2},
};

int registerKinds()
{
	for (const auto &k : KINDS)
	{
		for (bool bare : {false, true})
		{
			std::string name = std::string(k.benchmark) + (bare ? "BareBindings" : "");
			benchmark::RegisterBenchmark(name.c_str(),
				[&k, bare](benchmark::State &state) { kindFigure(state, k.kind, k.goal, bare); })
				->Iterations(1)
				->Unit(benchmark::kMillisecond)
				->UseRealTime();
		}
	}
	return 0;
}
const int kindsRegistered = registerKinds();

// Plain C against plain C: a frame fed one way (the figure's engine column)
// beside the same frame from one stream buffer filled once a frame (its raw
// column), the pixels compared.
void feedFigure(benchmark::State &state, const std::string &name, const std::function<void(int, Feed)> &frame, Feed feed)
{
	Scene &s = scene();
	CState &c = cState();
	std::vector<unsigned char> fedPixels, bufferPixels;
	bench::Figure f;
	f.name = figureName(name);
	f.items = FRAMES;
	f.unit = "frame";
	f.goal = 0;
	f.turns = 15;
	bench::compare(state, f,
		[&] {
			c.reset();
			return cTurn(s, fedPixels, [&](int n) { frame(n, feed); });
		},
		[&] {
			c.reset();
			return cTurn(s, bufferPixels, [&](int n) { frame(n, FEED_FRAME_BUFFER); });
		},
		samePixels(fedPixels, bufferPixels));
}

void typicalFed(int n, Feed feed)
{
	cState().frameBatched(scene(), n, feed);
}

void BM_TypicalFrameFeedClient(benchmark::State &state)
{
	feedFigure(state, "typical frame, C: runs from client memory vs one buffer a frame", typicalFed, FEED_CLIENT);
}
DIDO_FIGURE(BM_TypicalFrameFeedClient);

void BM_TypicalFrameFeedRunBuffer(benchmark::State &state)
{
	feedFigure(state, "typical frame, C: a buffer refilled per run vs one a frame", typicalFed, FEED_RUN_BUFFER);
}
DIDO_FIGURE(BM_TypicalFrameFeedRunBuffer);

void BM_FrameShapesFeedClient(benchmark::State &state)
{
	KindState *k = kindState(state);
	if (k == nullptr)
		return;
	feedFigure(state, "shapes frame, C: from client memory vs a stream buffer",
		[k](int n, Feed feed) {
			if (n == 1)
				scene().setMatrix(gl.matrices.projection.back().getElements());
			clearFrame();
			k->shapes(feed);
		},
		FEED_CLIENT);
}
DIDO_FIGURE(BM_FrameShapesFeedClient);

} // anonymous
