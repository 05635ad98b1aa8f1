// Sprites, meshes, video and text through dido.graphics from Lua beside the
// same GL work in plain C on the same Mesa OpenGL ES context: 10,000 draws of
// an 8x8 image a frame against one uniform, two attribute pointers and one
// draw call per sprite; 100,000 sprites a frame through one SpriteBatch
// against a C loop filling one buffer drawn with one call, and against the
// same sprites drawn one by one; 10,000 mesh vertices replaced a frame
// against glBufferSubData of the same bytes; a 2,000-character paragraph
// through printf and through a Text object against its glyph quads written by
// a C loop from the same metrics. Both sides' framebuffers (or buffers, or
// counts where the sides draw different things) are compared after each turn.
#include "../compare.h"
#include "es_window.h"
#include "common/runtime.h"
#include "modules/graphics/opengl/Graphics.h"
#include "modules/graphics/opengl/OpenGL.h"
#include "modules/graphics/opengl/Shader.h"
#include "modules/graphics/opengl/Video.h"
#include "modules/video/theora/VideoStream.h"
#include "modules/filesystem/DroppedFile.h"
#include "common/Data.h"
// The plain C side calls GL itself, through the engine's loader.
#include <glad/gl.h>

#include <sys/stat.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace dido;
using namespace dido::graphics;
using namespace dido::graphics::opengl;

namespace
{

lua_State *gameState()
{
	static lua_State *L = nullptr;
	if (L != nullptr)
		return L;

	L = bench::openGraphicsState();
	const char *setup = R"(
		assert(dido.window.setMode(256, 256))
		local white = dido.image.newImageData(8, 8)
		white:mapPixel(function() return 255, 255, 255, 255 end)
		img = dido.graphics.newImage(white)
		local words = {}
		while #table.concat(words, " ") < 2000 do words[#words + 1] = "lorem ipsum dolor sit amet" end
		paragraph = table.concat(words, " "):sub(1, 2000)
		batch = dido.graphics.newSpriteBatch(img, 100000, "stream")
		staticBatch = dido.graphics.newSpriteBatch(img, 100000, "static")
		text = dido.graphics.newText(dido.graphics.getFont())
		text:setf(paragraph, 250, "left")
		-- 10,000 vertices of the default format (20 bytes each), their bytes
		-- in an ImageData, their components in vertex tables.
		mesh = dido.graphics.newMesh(10000, "points")
		staticMesh = dido.graphics.newMesh(10000, "points", "static")
		vertexBytes = dido.image.newImageData(100, 500)
		vertexBytes:mapPixel(function(x, y) return (x % 7) / 7, (y % 5) / 5, 0.5, 1 end)
		vertexTables = {}
		for i = 1, 10000 do
			vertexTables[i] = {i % 256, i % 241, (i % 7) / 7, (i % 5) / 5, i % 256, 128, 64, 255}
		end
	)";
	if (luaL_dostring(L, setup) != 0)
	{
		fprintf(stderr, "bench setup: %s\n", lua_tostring(L, -1));
		exit(1);
	}
	return L;
}

void call(lua_State *L, int ref)
{
	lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
	if (lua_pcall(L, 0, 0, 0) != 0)
	{
		std::string message = lua_tostring(L, -1);
		lua_pop(L, 1);
		throw bench::Failure(message);
	}
	// Draws still gathered go out, as at the end of a frame.
	gl.endFrame();
}

double runChunk(lua_State *L, int ref)
{
	return bench::timeOf([&] {
		call(L, ref);
		glFinish();
	});
}

// For work the calling thread does alone (no drawing for llvmpipe's
// threads to finish): its CPU time, steadier on a busy machine.
double runChunkCpu(lua_State *L, int ref)
{
	return bench::cpuTimeOf([&] {
		call(L, ref);
		glFinish();
	});
}

// A fingerprint of what the framebuffer shows.
std::string framebuffer()
{
	GLint v[4];
	glGetIntegerv(GL_VIEWPORT, v);
	std::vector<unsigned char> pixels((size_t) v[2] * v[3] * 4);
	glReadPixels(v[0], v[1], v[2], v[3], GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
	uint64_t hash = 1469598103934665603ull;
	size_t lit = 0;
	for (size_t i = 0; i < pixels.size(); i += 4)
	{
		lit += pixels[i] != 0 || pixels[i + 1] != 0 || pixels[i + 2] != 0;
		for (int k = 0; k < 4; k++)
			hash = (hash ^ pixels[i + k]) * 1099511628211ull;
	}
	return std::to_string(lit) + " pixels lit, " + std::to_string(hash);
}

// Each side starts from a cleared framebuffer and its picture is kept.
struct Pictures
{
	std::string engine, raw;

	static void clear()
	{
		glClearColor(0, 0, 0, 1);
		glClear(GL_COLOR_BUFFER_BIT);
	}

	template <typename F>
	std::function<double()> side(std::string &picture, F run)
	{
		return [&picture, run] {
			clear();
			double t = run();
			picture = framebuffer();
			// The raw side's pointers are not the engine's.
			gl.forgetState();
			return t;
		};
	}
	template <typename F>
	std::function<double()> engineSide(F run) { return side(engine, run); }
	template <typename F>
	std::function<double()> rawSide(F run) { return side(raw, run); }

	bench::Check check()
	{
		return [this] {
			if (engine.compare(0, 2, "0 ") == 0)
				return std::string("the engine drew nothing");
			return bench::same("framebuffer", engine, raw);
		};
	}
};

int chunkRef(lua_State *L, const char *code)
{
	if (luaL_loadstring(L, code) != 0)
	{
		fprintf(stderr, "bench chunk: %s\n", lua_tostring(L, -1));
		exit(1);
	}
	return luaL_ref(L, LUA_REGISTRYINDEX);
}

const int SPRITES = 10000;

void BM_SpriteDraws(benchmark::State &state)
{
	lua_State *L = gameState();
	int draws = chunkRef(L, "local g, img = dido.graphics, img for i = 1, 10000 do g.draw(img, i % 248, i % 241) end");

	GLuint texture = 0;
	glGenTextures(1, &texture);
	std::vector<unsigned char> pixels(8 * 8 * 4, 255);
	gl.bindTexture(texture);
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
	// Complete without mipmaps, filtered as the image is.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	GLint mvp = glGetUniformLocation(Shader::defaultShader->getProgram(), "TransformProjectionMatrix");

	bench::Figure f;
	f.name = "10,000 draw(image) from Lua, per sprite";
	f.items = SPRITES;
	f.unit = "sprite";
	f.goal = 1.5;
	Pictures pictures;
	bench::compare(state, f, pictures.engineSide([&] { return runChunk(L, draws); }),
		pictures.rawSide([&] {
			// Its own (white) texture, through the cache so the engine's record stays true.
			gl.bindTexture(texture);
			return bench::timeOf([&] {
				// The minimal per-sprite sequence: its matrix, its vertices, one draw.
				const float *proj = gl.matrices.projection.back().getElements();
				for (int i = 1; i <= SPRITES; i++)
				{
					float x = (float) (i % 248), y = (float) (i % 241);
					const GLfloat quad[] = {x, y, 0, 0, x, y + 8, 0, 1, x + 8, y, 1, 0, x + 8, y + 8, 1, 1};
					glUniformMatrix4fv(mvp, 1, GL_FALSE, proj);
					glVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, 16, quad);
					glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, 16, quad + 2);
					glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
				}
				glFinish();
			});
		}),
		pictures.check());
	gl.bindTexture(0);
	glDeleteTextures(1, &texture);
}
DIDO_FIGURE(BM_SpriteDraws);

const int BATCHED = 100000;

// One frame of a game moving every sprite: the batch refilled and drawn.
std::string batchFrame(const char *batch)
{
	return std::string("local g, b = dido.graphics, ") + batch
		+ " b:clear() for i = 1, 100000 do b:add(i % 248, i % 241) end g.draw(b)";
}

void batchFigure(benchmark::State &state, const char *name, const char *batch)
{
	lua_State *L = gameState();
	int frame = chunkRef(L, batchFrame(batch).c_str());

	// The plain side writes the same quads into its own buffer, uploads it
	// whole and draws it with one indexed call, through the same shader. Its
	// vertices are the batch's own 20 bytes (white, the colour not bound), so
	// both upload the same bytes.
	GLuint vbo = 0, ibo = 0;
	glGenBuffers(1, &vbo);
	glGenBuffers(1, &ibo);
	std::vector<Vertex> verts(BATCHED * 4);
	std::vector<GLuint> indices(BATCHED * 6);
	for (GLuint q = 0; q < (GLuint) BATCHED; q++)
	{
		GLuint b = q * 4, quad[6] = {b, b + 1, b + 2, b + 2, b + 1, b + 3};
		std::copy(quad, quad + 6, &indices[q * 6]);
	}
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
	glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) (indices.size() * 4), indices.data(), GL_STATIC_DRAW);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
	GLint mvp = glGetUniformLocation(Shader::defaultShader->getProgram(), "TransformProjectionMatrix");

	bench::Figure f;
	f.name = name;
	f.items = BATCHED;
	f.unit = "sprite";
	f.goal = 1.2;
	// Wall time (llvmpipe draws on its own threads): more turns, so the best
	// of each side is a turn the machine's other work left alone.
	f.turns = 25;
	Pictures pictures;
	bench::compare(state, f, pictures.engineSide([&] { return runChunk(L, frame); }),
		pictures.rawSide([&] {
			return bench::timeOf([&] {
				// The sprites the Lua loop adds, 1 to 100,000.
				for (int i = 0; i < BATCHED; i++)
				{
					float x = (float) ((i + 1) % 248), y = (float) ((i + 1) % 241);
					const Vertex q[4] = {{x, y, 0, 0, 255, 255, 255, 255}, {x, y + 8, 0, 1, 255, 255, 255, 255},
						{x + 8, y, 1, 0, 255, 255, 255, 255}, {x + 8, y + 8, 1, 1, 255, 255, 255, 255}};
					std::copy(q, q + 4, &verts[i * 4]);
				}
				glUniformMatrix4fv(mvp, 1, GL_FALSE, gl.matrices.projection.back().getElements());
				glBindBuffer(GL_ARRAY_BUFFER, vbo);
				glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr) (verts.size() * sizeof(Vertex)), verts.data(), GL_STREAM_DRAW);
				glVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (const void *) offsetof(Vertex, x));
				glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (const void *) offsetof(Vertex, s));
				glBindBuffer(GL_ARRAY_BUFFER, 0);
				glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
				glDrawElements(GL_TRIANGLES, BATCHED * 6, GL_UNSIGNED_INT, nullptr);
				glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
				glFinish();
			});
		}),
		pictures.check());
	glDeleteBuffers(1, &vbo);
	glDeleteBuffers(1, &ibo);
}

// "stream" (and the default "dynamic"): a whole-buffer change orphans the old
// storage, which llvmpipe answers with a fresh allocation every frame.
void BM_SpriteBatch(benchmark::State &state)
{
	batchFigure(state, "100,000 sprites: SpriteBatch from Lua vs C", "batch");
}
DIDO_FIGURE(BM_SpriteBatch);

// "static": the changed range goes up with glBufferSubData, as the C side's
// same-size glBufferData does in place.
void BM_SpriteBatchStatic(benchmark::State &state)
{
	batchFigure(state, "100,000 sprites: static SpriteBatch vs C", "staticBatch");
}
DIDO_FIGURE(BM_SpriteBatchStatic);

// What the batch saves: the same 100,000 sprites drawn one by one from Lua.
void BM_SpriteBatchVsDraws(benchmark::State &state)
{
	lua_State *L = gameState();
	int frame = chunkRef(L, batchFrame("batch").c_str());
	int draws = chunkRef(L, "local g, img = dido.graphics, img for i = 1, 100000 do g.draw(img, i % 248, i % 241) end");

	bench::Figure f;
	f.name = "100,000 sprites: draw() each vs a batch";
	f.items = BATCHED;
	f.unit = "sprite";
	f.goal = 0;
	f.turns = 5;
	Pictures pictures;
	bench::compare(state, f, pictures.engineSide([&] { return runChunk(L, draws); }),
		pictures.rawSide([&] { return runChunk(L, frame); }), pictures.check());
}
DIDO_FIGURE(BM_SpriteBatchVsDraws);

const int MESH_VERTICES = 10000;
const size_t MESH_BYTES = MESH_VERTICES * sizeof(Vertex);

// The raw side's buffer for the mesh figures, the mesh's size and usage.
struct RawVertexBuffer
{
	GLuint vbo = 0;
	RawVertexBuffer()
	{
		glGenBuffers(1, &vbo);
		glBindBuffer(GL_ARRAY_BUFFER, vbo);
		glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr) MESH_BYTES, nullptr, GL_DYNAMIC_DRAW);
		glBindBuffer(GL_ARRAY_BUFFER, 0);
	}
	~RawVertexBuffer() { glDeleteBuffers(1, &vbo); }
};

// Two hundred frames a turn: one frame's update is only a few microseconds,
// too short a turn for a busy machine.
const int MESH_FRAMES = 200;

// The first n bytes of a GL buffer, read back through the copy-read target
// (which the engine's binding cache does not track).
std::string bufferBytes(GLuint vbo, size_t n)
{
	glBindBuffer(GL_COPY_READ_BUFFER, vbo);
	const char *p = (const char *) glMapBufferRange(GL_COPY_READ_BUFFER, 0, (GLsizeiptr) n, GL_MAP_READ_BIT);
	std::string bytes = p != nullptr ? std::string(p, n) : std::string();
	glUnmapBuffer(GL_COPY_READ_BUFFER);
	glBindBuffer(GL_COPY_READ_BUFFER, 0);
	return bytes;
}

// The GL buffer a mesh draws its positions from: drawn once, then asked.
GLuint meshBuffer(lua_State *L, const char *mesh)
{
	std::string code = std::string("dido.graphics.draw(") + mesh + ")";
	if (luaL_dostring(L, code.c_str()) != 0)
		throw bench::Failure(lua_tostring(L, -1));
	GLint vbo = 0;
	glGetVertexAttribiv(ATTRIB_POS, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &vbo);
	return (GLuint) vbo;
}

// The mesh's GPU copy and the raw side's buffer hold the same vertices
// (and, when given, the expected ones).
bench::Check sameVertices(lua_State *L, const char *mesh, GLuint raw, const void *expected = nullptr)
{
	return [=] {
		std::string e = bufferBytes(meshBuffer(L, mesh), MESH_BYTES), r = bufferBytes(raw, MESH_BYTES);
		if (e.empty() || r.empty())
			return std::string("a vertex buffer could not be read back");
		if (expected != nullptr && memcmp(e.data(), expected, MESH_BYTES) != 0)
			return std::string("the mesh's GPU copy is not the data");
		return e == r ? std::string() : std::string("the vertex buffers differ");
	};
}

// With copy, the raw side keeps a CPU copy of the vertices as the engine
// must (a lost context is rebuilt from it) and uploads from that copy.
void meshFromData(benchmark::State &state, const char *name, const char *mesh, bool copy)
{
	lua_State *L = gameState();
	std::string code = std::string("local m, d = ") + mesh + ", vertexBytes for i = 1, " + std::to_string(MESH_FRAMES) + " do m:setVertices(d) end";
	int update = chunkRef(L, code.c_str());
	lua_getglobal(L, "vertexBytes");
	const void *bytes = luax_checktype<Data>(L, -1, TYPE_DATA)->getData();
	lua_pop(L, 1);
	RawVertexBuffer raw;
	std::vector<char> cpuCopy(MESH_BYTES);

	bench::Figure f;
	f.name = name;
	f.items = MESH_VERTICES * MESH_FRAMES;
	f.unit = "vertex";
	f.turns = 21;
	if (!copy)
		f.goal = 0;
	bench::compare(state, f, [&] { return runChunkCpu(L, update); },
		[&] {
			return bench::cpuTimeOf([&] {
				for (int i = 0; i < MESH_FRAMES; i++)
				{
					const void *from = bytes;
					if (copy)
					{
						memcpy(cpuCopy.data(), bytes, MESH_BYTES);
						from = cpuCopy.data();
					}
					glBindBuffer(GL_ARRAY_BUFFER, raw.vbo);
					glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr) MESH_BYTES, from);
					glBindBuffer(GL_ARRAY_BUFFER, 0);
				}
				glFinish();
			});
		},
		sameVertices(L, mesh, raw.vbo, bytes));
}

// The default usage: a whole-buffer change orphans the storage and sends
// the whole CPU copy.
void BM_MeshVerticesFromData(benchmark::State &state)
{
	meshFromData(state, "mesh setVertices(Data) vs copy + SubData", "mesh", true);
}
DIDO_FIGURE(BM_MeshVerticesFromData);

// "static": the changed range goes up with glBufferSubData from the CPU copy.
void BM_MeshVerticesFromDataStatic(benchmark::State &state)
{
	meshFromData(state, "static mesh setVertices(Data) vs copy + SubData", "staticMesh", true);
}
DIDO_FIGURE(BM_MeshVerticesFromDataStatic);

// Against glBufferSubData alone, which keeps no CPU copy: shown for what the
// copy costs.
void BM_MeshVerticesFromDataNoCopy(benchmark::State &state)
{
	meshFromData(state, "mesh setVertices(Data) vs glBufferSubData", "mesh", false);
}
DIDO_FIGURE(BM_MeshVerticesFromDataNoCopy);

void BM_MeshVerticesFromDataStaticNoCopy(benchmark::State &state)
{
	meshFromData(state, "static mesh setVertices(Data) vs SubData", "staticMesh", false);
}
DIDO_FIGURE(BM_MeshVerticesFromDataStaticNoCopy);

// The plain side of the table form: a bare C function reading the same
// vertex tables into the same bytes, then glBufferSubData. Checked, it does
// what any binding must with a script's tables: a vertex that is no table is
// an error, not a crash, and so is a component that is no number (nil takes
// the default); unchecked, it trusts them.
RawVertexBuffer *tableBuffer = nullptr;
std::vector<char> tableBytes(MESH_BYTES);

// A component: lua_tonumber, asked again only when it answers 0.
inline lua_Number component(lua_State *L, int idx, lua_Number def)
{
	lua_Number n = lua_tonumber(L, idx);
	if (n == 0 && !lua_isnumber(L, idx))
		return lua_isnil(L, idx) ? def : luaL_checknumber(L, idx);
	return n;
}

template <bool CHECKED>
int rawSetVertices(lua_State *L)
{
	size_t n = lua_objlen(L, 1);
	Vertex *out = (Vertex *) tableBytes.data();
	for (size_t i = 0; i < n; i++, out++)
	{
		lua_rawgeti(L, 1, (int) i + 1);
		if (CHECKED && lua_type(L, -1) != LUA_TTABLE)
			luaL_checktype(L, -1, LUA_TTABLE);
		for (int c = 1; c <= 8; c++)
			lua_rawgeti(L, -c, c);
		if (CHECKED)
		{
			out->x = (float) component(L, -8, 0);
			out->y = (float) component(L, -7, 0);
			out->s = (float) component(L, -6, 0);
			out->t = (float) component(L, -5, 0);
			out->r = (unsigned char) (int) component(L, -4, 255);
			out->g = (unsigned char) (int) component(L, -3, 255);
			out->b = (unsigned char) (int) component(L, -2, 255);
			out->a = (unsigned char) (int) component(L, -1, 255);
		}
		else
		{
			out->x = (float) lua_tonumber(L, -8);
			out->y = (float) lua_tonumber(L, -7);
			out->s = (float) lua_tonumber(L, -6);
			out->t = (float) lua_tonumber(L, -5);
			out->r = (unsigned char) (int) lua_tonumber(L, -4);
			out->g = (unsigned char) (int) lua_tonumber(L, -3);
			out->b = (unsigned char) (int) lua_tonumber(L, -2);
			out->a = (unsigned char) (int) lua_tonumber(L, -1);
		}
		lua_pop(L, 9);
	}
	glBindBuffer(GL_ARRAY_BUFFER, tableBuffer->vbo);
	glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr) (n * sizeof(Vertex)), tableBytes.data());
	glBindBuffer(GL_ARRAY_BUFFER, 0);
	return 0;
}

void meshFromTables(benchmark::State &state, const char *name, bool checked)
{
	lua_State *L = gameState();
	RawVertexBuffer raw;
	tableBuffer = &raw;
	lua_pushcfunction(L, checked ? rawSetVertices<true> : rawSetVertices<false>);
	lua_setglobal(L, "rawSetVertices");
	int update = chunkRef(L, "mesh:setVertices(vertexTables)");
	int plain = chunkRef(L, "rawSetVertices(vertexTables)");

	bench::Figure f;
	f.name = name;
	f.items = MESH_VERTICES;
	f.unit = "vertex";
	f.turns = 15;
	if (!checked)
		f.goal = 0;
	bench::compare(state, f, [&] { return runChunkCpu(L, update); }, [&] { return runChunkCpu(L, plain); },
		sameVertices(L, "mesh", raw.vbo));
	tableBuffer = nullptr;
}

void BM_MeshVerticesFromTables(benchmark::State &state)
{
	meshFromTables(state, "mesh setVertices(tables) vs C reading them", true);
}
DIDO_FIGURE(BM_MeshVerticesFromTables);

// Against a C loop that trusts every table: shown for what the checks cost.
void BM_MeshVerticesFromTablesUnchecked(benchmark::State &state)
{
	meshFromTables(state, "mesh setVertices(tables) vs C unchecked", false);
}
DIDO_FIGURE(BM_MeshVerticesFromTablesUnchecked);

// The benchmarks' moving 640x360 clip, written once by the fixture script.
std::string videoClip()
{
	const char *tmp = getenv("TMPDIR");
	std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/dido-bench-video";
	std::string path = dir + "/bench-640x360.ogv";
	struct stat st;
	if (stat(path.c_str(), &st) != 0)
	{
		std::string cmd = std::string("'") + DIDO_VIDEO_FIXTURE_SCRIPT + "' --bench '" + dir + "'";
		if (system(cmd.c_str()) != 0)
			abort();
	}
	return path;
}

StrongRef<video::theora::VideoStream> playingStream(const std::string &path)
{
	auto file = adopt<filesystem::File>(new filesystem::DroppedFile(path));
	file->open(filesystem::File::MODE_READ);
	auto s = adopt(new video::theora::VideoStream(file.get()));
	s->play();
	return s;
}

using OwnedVideo = std::unique_ptr<Video, void (*)(Video *)>;

OwnedVideo newVideo(video::VideoStream *s)
{
	return OwnedVideo(new Video(s), [](Video *p) { p->release(); });
}

// The engine's side of the video figures: each frame decoded untimed, then
// drawn and finished, timed. The frames that were new are counted.
double engineVideoFrames(const std::string &path, int frames, int &shown)
{
	auto s = playingStream(path);
	OwnedVideo v = newVideo(s.get());
	double t = 0;
	shown = 0;
	for (int i = 0; i < frames; i++)
	{
		s->threadedFillBackBuffer(0.04);
		// The draw swaps in a new frame when there is one.
		const void *front = s->getFrontBuffer();
		t += bench::timeOf([&] {
			v->draw(0, 0, 0, 1, 1, 0, 0, 0, 0);
			glFinish();
		});
		shown += s->getFrontBuffer() != front;
	}
	return t;
}

void BM_VideoDraw(benchmark::State &state)
{
	gameState();
	std::string path = videoClip();

	// Decoding is the stream's own cost (benchmarked with it); only the
	// drawing side is timed: the engine's swap, plane uploads and quad, against
	// the three plane uploads alone.
	const int FRAMES = 40;
	GLuint planes[3] = {0, 0, 0};
	glGenTextures(3, planes);

	bench::Figure f;
	f.name = "640x360 video drawn vs its plane uploads";
	f.items = FRAMES;
	f.unit = "frame";
	f.goal = 0;
	f.turns = 11;
	// Both sides count the new frames they took.
	int engineFrames = 0, rawFrames = 0;
	bench::compare(state, f,
		[&] { return engineVideoFrames(path, FRAMES, engineFrames); },
		[&] {
			auto s = playingStream(path);
			double t = 0;
			rawFrames = 0;
			for (int i = 0; i < FRAMES; i++)
			{
				s->threadedFillBackBuffer(0.04);
				rawFrames += s->swapBuffers();
				const auto *fr = (const video::VideoStream::Frame *) s->getFrontBuffer();
				t += bench::timeOf([&] {
					const int w[3] = {fr->yWidth, fr->cWidth, fr->cWidth};
					const int h[3] = {fr->yHeight, fr->cHeight, fr->cHeight};
					const unsigned char *p[3] = {fr->yPlane, fr->cbPlane, fr->crPlane};
					for (int k = 0; k < 3; k++)
					{
						glBindTexture(GL_TEXTURE_2D, planes[k]);
						glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, w[k], h[k], 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, p[k]);
					}
					glFinish();
				});
			}
			return t;
		},
		[&] { return bench::same("new frames", engineFrames, rawFrames); });
	glDeleteTextures(3, planes);
	gl.bindTexture(0);
}
DIDO_FIGURE(BM_VideoDraw);

// The same frames against what a plain C program drawing the video does:
// sub-image uploads of the three planes into textures made once, and the
// same quad through the same YCbCr program and texture units.
void BM_VideoDrawQuad(benchmark::State &state)
{
	gameState();
	std::string path = videoClip();

	const int FRAMES = 40;
	// One draw makes the engine pick the program's units; the plain side uses them.
	GLuint program = 0;
	GLint units[3] = {0, 0, 0};
	GLint tpm = -1;
	{
		auto s = playingStream(path);
		OwnedVideo v = newVideo(s.get());
		v->draw(0, 0, 0, 1, 1, 0, 0, 0, 0);
		program = Shader::defaultVideoShader->getProgram();
		const char *names[3] = {"dido_VideoYChannel", "dido_VideoCbChannel", "dido_VideoCrChannel"};
		for (int k = 0; k < 3; k++)
			glGetUniformiv(program, glGetUniformLocation(program, names[k]), &units[k]);
		tpm = glGetUniformLocation(program, "TransformProjectionMatrix");
	}

	GLuint planes[3] = {0, 0, 0};
	glGenTextures(3, planes);
	bool made = false;
	Vertex quad[4];

	bench::Figure f;
	f.name = "640x360 video drawn vs C uploads and quad";
	f.items = FRAMES;
	f.unit = "frame";
	f.goal = 1.1;
	f.turns = 11;
	// The same frames taken, and the last one on the screen alike.
	int engineFrames = 0, rawFrames = 0;
	Pictures pictures;
	bench::compare(state, f,
		pictures.engineSide([&] { return engineVideoFrames(path, FRAMES, engineFrames); }),
		pictures.rawSide([&] {
			auto s = playingStream(path);
			rawFrames = 0;
			const auto *fr = (const video::VideoStream::Frame *) s->getFrontBuffer();
			const int w[3] = {fr->yWidth, fr->cWidth, fr->cWidth};
			const int h[3] = {fr->yHeight, fr->cHeight, fr->cHeight};
			if (!made)
			{
				for (int k = 0; k < 3; k++)
				{
					glActiveTexture(GL_TEXTURE0 + units[k]);
					glBindTexture(GL_TEXTURE_2D, planes[k]);
					glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
					glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
					glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
					glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
					const unsigned char *first[3] = {fr->yPlane, fr->cbPlane, fr->crPlane};
					glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, w[k], h[k], 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, first[k]);
				}
				float qw = (float) s->getWidth(), qh = (float) s->getHeight();
				const float pos[4][4] = {{0, 0, 0, 0}, {0, qh, 0, 1}, {qw, 0, 1, 0}, {qw, qh, 1, 1}};
				for (int k = 0; k < 4; k++)
					quad[k] = {pos[k][0], pos[k][1], pos[k][2], pos[k][3], 255, 255, 255, 255};
				made = true;
			}
			double t = 0;
			for (int i = 0; i < FRAMES; i++)
			{
				s->threadedFillBackBuffer(0.04);
				if (!s->swapBuffers())
					continue;
				rawFrames++;
				fr = (const video::VideoStream::Frame *) s->getFrontBuffer();
				const unsigned char *p[3] = {fr->yPlane, fr->cbPlane, fr->crPlane};
				t += bench::timeOf([&] {
					glUseProgram(program);
					// The engine's own value here, so its record of the uniform stays true.
					glUniformMatrix4fv(tpm, 1, GL_FALSE, gl.matrices.projection.back().getElements());
					for (int k = 0; k < 3; k++)
					{
						glActiveTexture(GL_TEXTURE0 + units[k]);
						glBindTexture(GL_TEXTURE_2D, planes[k]);
						glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w[k], h[k], GL_LUMINANCE, GL_UNSIGNED_BYTE, p[k]);
					}
					glEnableVertexAttribArray(ATTRIB_POS);
					glEnableVertexAttribArray(ATTRIB_TEXCOORD);
					glVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), &quad[0].x);
					glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), &quad[0].s);
					glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
					glFinish();
				});
			}
			// Hand the state back as the engine's cache records it.
			for (int k = 0; k < 3; k++)
				gl.bindTextureToUnit(0, units[k], false);
			gl.setTextureUnit(0);
			glUseProgram(Shader::getCurrent() != nullptr ? Shader::getCurrent()->getProgram() : 0);
			return t;
		}),
		[&] { return bench::same("new frames", engineFrames, rawFrames) + pictures.check()(); });
	glDeleteTextures(3, planes);
}
DIDO_FIGURE(BM_VideoDrawQuad);

// The indices the draws of a side sent, counted at the loader's pointer.
long drawnIndices = 0;
decltype(glad_glDrawElements) realDrawElements = nullptr;

void GLAD_API_PTR countDrawElements(GLenum mode, GLsizei count, GLenum type, const void *indices)
{
	drawnIndices += count;
	realDrawElements(mode, count, type, indices);
}

// Counts the indices drawn while it lives.
struct CountIndices
{
	CountIndices()
	{
		drawnIndices = 0;
		realDrawElements = glad_glDrawElements;
		glad_glDrawElements = countDrawElements;
	}
	~CountIndices() { glad_glDrawElements = realDrawElements; }
};

void textFigure(benchmark::State &state, bool object)
{
	lua_State *L = gameState();
	int chunk = object ? chunkRef(L, "dido.graphics.draw(text, 0, 0)")
	                   : chunkRef(L, "dido.graphics.printf(paragraph, 0, 0, 250, 'left')");

	// The baseline writes the same glyph quads from fixed metrics in a C loop
	// and draws them as the font does: one indexed call from client memory. A
	// blank takes its advance and no quad, as in the font.
	lua_getglobal(L, "paragraph");
	std::string paragraph = lua_tostring(L, -1);
	lua_pop(L, 1);

	std::vector<Font::GlyphVertex> vertices(paragraph.size() * 4);
	std::vector<GLushort> indices(paragraph.size() * 6);
	for (size_t q = 0; q < paragraph.size(); q++)
	{
		GLushort b = (GLushort) (q * 4);
		GLushort quad[6] = {b, (GLushort) (b + 1), (GLushort) (b + 2), (GLushort) (b + 2), (GLushort) (b + 1), (GLushort) (b + 3)};
		std::copy(quad, quad + 6, &indices[q * 6]);
	}
	long engineIndices = 0, rawIndices = 0;
	auto rawText = [&] {
		CountIndices counting;
		double t = bench::timeOf([&] {
			float x = 0, y = 0;
			size_t quads = 0;
			for (size_t i = 0; i < paragraph.size(); i++)
			{
				if (x > 244)
				{
					x = 0;
					y += 14;
				}
				if (paragraph[i] != ' ')
				{
					Font::GlyphVertex *v = &vertices[quads++ * 4];
					v[0] = {x, y, 0, 0, Color(255, 255, 255, 255)};
					v[1] = {x, y + 11, 0, 65535, Color(255, 255, 255, 255)};
					v[2] = {x + 6, y, 65535, 0, Color(255, 255, 255, 255)};
					v[3] = {x + 6, y + 11, 65535, 65535, Color(255, 255, 255, 255)};
				}
				x += 7;
			}
			glVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, 16, &vertices[0].x);
			glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_UNSIGNED_SHORT, GL_TRUE, 16, &vertices[0].s);
			glVertexAttribPointer(ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 16, &vertices[0].color.r);
			glDrawElements(GL_TRIANGLES, (GLsizei) (quads * 6), GL_UNSIGNED_SHORT, indices.data());
			glFinish();
		});
		rawIndices = drawnIndices;
		gl.forgetState();
		return t;
	};
	auto engineText = [&] {
		CountIndices counting;
		double t = runChunk(L, chunk);
		engineIndices = drawnIndices;
		return t;
	};

	bench::Figure f;
	f.name = object ? "2,000-character paragraph, Text object" : "2,000-character paragraph, printf from Lua";
	f.items = 2000;
	f.unit = "char";
	f.goal = 0;
	bench::compare(state, f, engineText, rawText, [&] { return bench::same("glyph indices drawn", engineIndices, rawIndices); });
}

void BM_TextPrintf(benchmark::State &state)
{
	textFigure(state, false);
}
DIDO_FIGURE(BM_TextPrintf);

void BM_TextObject(benchmark::State &state)
{
	textFigure(state, true);
}
DIDO_FIGURE(BM_TextObject);

} // anonymous
