#pragma once

#include "DrawBatch.h"
#include "StreamBuffer.h"
#include "modules/graphics/Graphics.h"
#include "modules/graphics/Texture.h"
#include "common/Matrix.h"

#include <dido/gltypes.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace dido
{
namespace graphics
{
namespace opengl
{

// Generic attribute indices, and the locations every program binds by name.
enum VertexAttribID
{
	ATTRIB_POS = 0,
	ATTRIB_TEXCOORD,
	ATTRIB_COLOR,
	ATTRIB_CONSTANTCOLOR,
	ATTRIB_MAX_ENUM
};

enum VertexAttribFlags
{
	ATTRIBFLAG_POS = 1 << ATTRIB_POS,
	ATTRIBFLAG_TEXCOORD = 1 << ATTRIB_TEXCOORD,
	ATTRIBFLAG_COLOR = 1 << ATTRIB_COLOR,
	ATTRIBFLAG_CONSTANTCOLOR = 1 << ATTRIB_CONSTANTCOLOR
};

// The extensions the renderer asks about, by their GL names.
#define DIDO_GL_EXTENSIONS(X) \
	X(ANGLE_framebuffer_blit) X(ANGLE_framebuffer_multisample) X(ANGLE_texture_compression_dxt3) \
	X(ANGLE_texture_compression_dxt5) X(ANGLE_texture_usage) X(APPLE_color_buffer_packed_float) \
	X(APPLE_framebuffer_multisample) X(ARB_ES2_compatibility) X(ARB_ES3_compatibility) \
	X(ARB_debug_output) X(ARB_framebuffer_object) X(ARB_framebuffer_sRGB) X(ARB_invalidate_subdata) \
	X(ARB_texture_compression_bptc) X(ARB_texture_compression_rgtc) X(ARB_texture_float) \
	X(ARB_texture_rg) X(ARB_texture_non_power_of_two) X(ARB_draw_buffers) X(EXT_blend_minmax) \
	X(EXT_color_buffer_half_float) X(EXT_debug_marker) X(EXT_discard_framebuffer) \
	X(EXT_framebuffer_blit) X(EXT_framebuffer_multisample) X(EXT_framebuffer_object) \
	X(EXT_framebuffer_sRGB) X(EXT_packed_depth_stencil) X(EXT_packed_float) X(EXT_pvrtc_sRGB) \
	X(EXT_sRGB) X(EXT_sRGB_write_control) X(EXT_texture_border_clamp) X(EXT_texture_compression_dxt1) \
	X(EXT_texture_compression_rgtc) X(EXT_texture_compression_s3tc) X(EXT_texture_filter_anisotropic) \
	X(EXT_texture_rg) X(EXT_texture_sRGB) X(EXT_draw_buffers) X(IMG_texture_compression_pvrtc) \
	X(KHR_debug) X(KHR_texture_compression_astc_ldr) X(NV_framebuffer_blit) \
	X(NV_framebuffer_multisample) X(NV_texture_border_clamp) X(OES_compressed_ETC1_RGB8_texture) \
	X(OES_packed_depth_stencil) X(OES_rgb8_rgba8) X(OES_texture_half_float) X(OES_depth24) \
	X(OES_texture_npot) X(ARM_rgba8)

// What the current context offers: its kind, version and extensions. Every
// capability test of the renderer reads this, so tests can script a profile.
struct GLCaps
{
	bool es = false;
	int version = 0; // major * 10 + minor

#define DIDO_GL_EXTENSION_FIELD(name) bool name = false;
	DIDO_GL_EXTENSIONS(DIDO_GL_EXTENSION_FIELD)
#undef DIDO_GL_EXTENSION_FIELD

	bool isES(int v = 20) const { return es && version >= v; }
	bool isGL(int v = 10) const { return !es && version >= v; }
	// ES 3.0 or desktop 3.0: the common core most tests start from.
	bool isCore30() const { return version >= 30; }

	// Read from the loader after it ran for the current context.
	static GLCaps fromLoader(bool es);
};

// What the layer above keeps per program and must upload just before a draw
// (the built-in matrices, point size and screen size). The current program's
// keeper registers itself, so prepareDraw reaches it without knowing its type.
class BuiltinUniforms
{
public:
	virtual void checkSetBuiltinUniforms() = 0;
	// The program transforms vertices as the default vertex stage does and
	// reads no model-view matrix of its own, so its draws can be gathered
	// with their vertices transformed here. Kept by the program's keeper
	// alone: a program built again may change it while current.
	bool isBatchable() const { return batchable; }

protected:
	~BuiltinUniforms() = default;
	bool batchable = false;
};

// The matrices one destination was last given (a program's built-in
// uniforms, or desktop GL's fixed-function stage), so that unchanged ones
// are not sent again. GL keeps each destination's apart, and so does this.
class SentMatrices
{
public:
	SentMatrices() { forget(); }
	// Nothing is known to be there: the next of each goes.
	void forget()
	{
		invalidate(transform);
		invalidate(projection);
	}
	// True when m is not what was given last, which it is from now on.
	bool takeTransform(const Matrix4 &m) { return take(transform, m); }
	bool takeProjection(const Matrix4 &m) { return take(projection, m); }

private:
	static bool take(Matrix4 &last, const Matrix4 &m)
	{
		if (memcmp(last.getElements(), m.getElements(), sizeof(float) * 16) == 0)
			return false;
		last = m;
		return true;
	}
	// Unequal to every real matrix (NaN translation).
	static void invalidate(Matrix4 &m)
	{
		float nan = std::numeric_limits<float>::quiet_NaN();
		m.setTranslation(nan, nan);
	}

	Matrix4 transform;
	Matrix4 projection;
};

// A size any thread may change: textures are freed where their last
// reference goes, a Lua thread too. Copied whole when the state is reset.
class SharedSize
{
public:
	SharedSize() = default;
	SharedSize(const SharedSize &other) : value(other.value.load()) {}
	SharedSize &operator=(const SharedSize &other)
	{
		value.store(other.value.load());
		return *this;
	}

	operator size_t() const { return value.load(); }
	// Adds newsize - oldsize, stopping at zero.
	void change(size_t oldsize, size_t newsize);

private:
	std::atomic<size_t> value{0};
};

class QuadIndices;

class OpenGL
{
public:
	struct Viewport
	{
		int x = 0, y = 0, w = 0, h = 0;

		bool operator==(const Viewport &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
		bool operator!=(const Viewport &o) const { return !(*this == o); }
	};

	struct
	{
		std::vector<Matrix4> transform;
		std::vector<Matrix4> projection;
	} matrices;

	struct DrawStats
	{
		SharedSize textureMemory;
		int drawCalls = 0;
		int framebufferBinds = 0;
		int shaderSwitches = 0;
	} stats;

	// The draws made so far, the run still gathered counted as the draws it
	// goes out as: reading them sends nothing, so the run goes on.
	int countDraws() const { return stats.drawCalls + (int) batch.getDrawCount(); }

	// The framebuffer, colour renderbuffer and multisample resolve framebuffer
	// that stand for the screen; zeros mean the default framebuffer.
	struct ScreenTargets
	{
		GLuint framebuffer = 0;
		GLuint colorRenderbuffer = 0;
		GLuint resolveFramebuffer = 0;
	};

	OpenGL();
	OpenGL(OpenGL &&) = default;
	OpenGL &operator=(OpenGL &&) = default;

	// Loads entry points through SDL for the current context. False when the
	// loader fails; the object then stays detached.
	bool initContext();
	// An entry point by its name, as the GL loader takes it.
	typedef void (*ProcAddress)(void);
	typedef ProcAddress (*ProcLoader)(const char *name);
	// The same with a given loader.
	bool initContext(ProcLoader load);
	// The loader initContext() uses from now on; null restores SDL's. Tests
	// script GL profiles the machine lacks through a recording loader.
	static void setProcLoader(ProcLoader load);
	void setupContext();
	void deInitContext();
	bool isContextInitialized() const { return contextInitialized; }

	const GLCaps &getCaps() const { return caps; }

	void pushTransform();
	void popTransform();
	Matrix4 &getTransform() { return matrices.transform.back(); }
	// The transform a draw is made under now (the top of the stack, or none
	// while gathered vertices go out).
	const Matrix4 &getDrawTransform() const;

	// The projection of the next draws (a canvas pushes its own): what is
	// gathered goes out under the one before.
	void pushProjection(const Matrix4 &m)
	{
		flushBatch();
		matrices.projection.push_back(m);
	}
	void popProjection()
	{
		flushBatch();
		if (matrices.projection.size() > 1)
			matrices.projection.pop_back();
	}
	void setProjection(const Matrix4 &m)
	{
		flushBatch();
		matrices.projection.back() = m;
	}

	void prepareDraw();
	void drawArrays(GLenum mode, GLint first, GLsizei count);

	// Consecutive draws of one texture and vertex kind are gathered and sent
	// as one draw when anything that would change their result comes: a
	// state change, a draw of another kind, a read-back, the end of a frame.
	// Every such place calls flushBatch first. Shapes and points are
	// untextured: they use the default texture.
	//
	// Every draw of quads, glyphs, shapes and points comes through these, and
	// the gathered draws decide: it joins the run, or goes out alone as the
	// same vertices under GL's own transform (a shader with vertex code of its
	// own, no context, a shape larger than a run holds).
	// Quads of one texture (4 vertices each, in a strip's corner order) under
	// the current transform times t, in the current colour; glyphs carry
	// their own colours, multiplied by it.
	void drawQuads(GLuint texture, const Affine2D &t, const Vertex *v, size_t quads);
	void drawGlyphs(GLuint texture, const Affine2D &t, const BatchGlyphVertex *v, size_t quads);
	// A shape of count vertices (x, y pairs) under the current transform, in
	// the current colour, or in its vertices' own colours (RGBA bytes, null
	// for none) multiplied by it, as one draw of them gives.
	void drawShape(DrawBatch::ShapeKind kind, const float *coords, size_t count, const unsigned char *colors);
	void drawPoints(const float *coords, size_t count, const unsigned char *colors);
	// The one emitter of quads that go out alone, for drawables that set up
	// a shader of their own for them (video): what is gathered goes first.
	void drawQuadsAlone(GLuint texture, const Affine2D &t, const Vertex *v, size_t quads);
	// A draw that goes out by itself (not gathered) calls this before it
	// binds its texture, buffers or arrays: sending what is gathered binds
	// the gathered draws' own, which would replace the caller's.
	void beginStandaloneDraw() { flushBatch(); }

	// A draw of a drawable's own vertices (a mesh, a sprite batch, particles,
	// a text), sent as is: submit alone orders it. What is gathered goes
	// first, under the state it was gathered in; then the draw's transform,
	// arrays and texture are set, the draw prepared and made, and the
	// caller's buffer bindings come back.
	struct Submit
	{
		// One vertex array: from a GL buffer, or client memory with buffer 0.
		struct Attribute
		{
			GLuint location;
			GLint components;
			GLenum type;
			GLboolean normalized;
			GLsizei stride;
			GLuint buffer;
			const void *pointer;
		};
		// Vertices, indices or quads (as the indices says), in one texture.
		struct Range
		{
			GLuint texture;
			size_t first;
			size_t count;
		};
		enum Indices
		{
			INDICES_NONE,
			INDICES_BUFFER, // indexType indices from indexBuffer at indexBase
			INDICES_QUADS, // the shared quad indices, which quads holds a claim on
		};

		const Attribute *attributes = nullptr;
		size_t attributeCount = 0;
		GLenum primitive = 0;
		Indices indices = INDICES_NONE;
		GLuint indexBuffer = 0;
		GLenum indexType = 0;
		const void *indexBase = nullptr;
		const QuadIndices *quads = nullptr;
		const Range *ranges = nullptr;
		size_t rangeCount = 0;
		Affine2D transform;

		// Triangles over the shared quad indices: ranges count quads.
		static Submit ofQuads(const Attribute *attributes, size_t attributeCount, const QuadIndices *quads,
			const Range *ranges, size_t rangeCount, const Affine2D &transform)
		{
			Submit s;
			s.attributes = attributes;
			s.attributeCount = attributeCount;
			s.primitive = GL_TRIANGLES;
			s.indices = INDICES_QUADS;
			s.quads = quads;
			s.ranges = ranges;
			s.rangeCount = rangeCount;
			s.transform = transform;
			return s;
		}
	};
	void submit(const Submit &draw);
	// The frame ends (shown or not): its gathered draws go out, so the next
	// frame's do not join them.
	void endFrame() { flushBatch(); }
	// Whether draws can be gathered now.
	bool canGather() const
	{
		return state.builtinUniforms != nullptr && state.builtinUniforms->isBatchable() && contextInitialized;
	}
	// The current transform followed by the draw's own.
	void pushTransform(const Affine2D &t)
	{
		pushTransform();
		getTransform() *= t;
	}

	// The drawing colour as the game gave it (0 to 255): the one record of
	// it, kept over contexts. The shader takes it converted (0 to 1,
	// gamma-corrected), gathered draws as bytes.
	void setColor(const Colorf &c);
	const Colorf &getColor() const { return state.color.game; }
	const float *getConstantColor() const { return state.color.rgba; }
	void drawElements(GLenum mode, GLsizei count, GLenum type, const void *indices);

	// The arrays enabled for the next draw; the caller sets their pointers.
	void useVertexAttribArrays(uint32_t arraybits) { setAttribArrays(arraybits); }
	// Every array's pointer is set here, so gathered draws know when the
	// arrays still point at their vertices and need not be set again.
	void setVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void *pointer);
	// The one record of the array and element buffer bindings: gathered
	// draws go out from their stream buffers (or the shared quad indices)
	// with the bindings they need, whatever a caller had bound, and leave
	// them as they found them.
	void bindBuffer(GLenum target, GLuint buffer);
	// For GL code outside the engine that set pointers of its own (the
	// start of every frame and every clear count as such a point too).
	void forgetVertexAttribPointers() { state.batchPointers = 0; }
	// GL code outside the engine ran on this context (a benchmark's plain
	// side): nothing the record holds is known any more, and what is bound
	// is read back.
	void forgetState();

	void setViewport(const Viewport &v);
	Viewport getViewport() const { return state.viewport; }
	// The scissor, on with that box (the engine's top-left coordinates) or
	// off: the one record of it, kept over contexts and sent to each.
	void setScissor(const Viewport &box);
	void clearScissor();
	// Whether it is on, with its box.
	bool getScissor(Viewport &box) const
	{
		box = state.scissor;
		return state.scissorOn;
	}
	void setPointSize(float size);
	float getPointSize() const { return state.pointSize; }
	void setFramebufferSRGB(bool enable);
	bool hasFramebufferSRGB() const { return state.framebufferSRGBEnabled; }
	// False only when the context can tell that the window's framebuffer is linear.
	bool isScreenSRGB();

	void bindFramebuffer(GLenum target, GLuint framebuffer);
	// What the bound framebuffer draws into: the gathered draws go to what
	// it held before.
	void attachTexture(GLenum attachment, GLuint texture);
	void attachRenderbuffer(GLenum attachment, GLuint renderbuffer);
	void setDrawBuffers(GLsizei count, const GLenum *buffers);
	// Fixed-function state of the draws: each sends what was gathered first,
	// as those draws were made under the state before.
	void setEnabled(GLenum capability, bool enable);
	void setBlendFunction(GLenum equation, GLenum srcRGB, GLenum dstRGB, GLenum srcA, GLenum dstA);
	void setColorMask(bool r, bool g, bool b, bool a);
	// The stencil test's comparison against value, and what a passing
	// fragment does to the stored value.
	void setStencil(GLenum compare, GLint value, GLenum pass);
	void setPolygonMode(GLenum mode);
	// Whether draws go to a framebuffer other than the screen's (a canvas),
	// as the last binding here left them. A canvas's projection already
	// runs bottom-up, so boxes drawn into it go to GL unflipped.
	bool isCanvasBound() const { return state.framebuffers[0] != screenTargets.framebuffer; }
	// The framebuffer draws go to: the one record of it, which a caller
	// that binds another for a moment puts back.
	GLuint getFramebuffer() const { return state.framebuffers[0]; }

	void useProgram(GLuint program);
	// Sets a uniform of the bound program: what was gathered for that
	// program goes out first; a program bound only for its uploads keeps it.
	// Floats and ints of 1 to 4 components, square matrices of 2 to 4.
	void setUniformFloats(GLint location, int components, GLsizei count, const GLfloat *v);
	void setUniformInts(GLint location, int components, GLsizei count, const GLint *v);
	void setUniformMatrices(GLint location, int size, GLsizei count, const GLfloat *m);
	void setUniformInt(GLint location, GLint v) { setUniformInts(location, 1, 1, &v); }
	void setUniformFloat(GLint location, GLfloat v) { setUniformFloats(location, 1, 1, &v); }
	// Binds a program for a moment to set its uniforms, without sending what
	// is gathered: the caller binds the current one again before any draw.
	void bindProgramForUpload(GLuint program);
	GLuint getProgram() const { return state.program; }
	// Refreshed before every draw; null while no program's keeper is current.
	BuiltinUniforms *getBuiltinUniforms() const { return state.builtinUniforms; }
	void setBuiltinUniforms(BuiltinUniforms *uniforms)
	{
		flushBatch();
		state.builtinUniforms = uniforms;
	}

	GLuint getDefaultFBO() const { return screenTargets.framebuffer; }
	const ScreenTargets &getScreenTargets() const { return screenTargets; }
	GLuint getDefaultTexture() const { return state.defaultTexture; }

	void setTextureUnit(int unit);
	void bindTexture(GLuint texture);
	void bindTextureToUnit(GLuint texture, int unit, bool restoreprev);
	void deleteTexture(GLuint texture);

	// Writes to the texture bound on the current unit: what is gathered
	// goes first only when it samples that texture (its own, or one a
	// shader reads on another unit). A texture just made is none of those.
	void setTextureParameter(GLenum name, GLint value);
	void setTextureParameter(GLenum name, GLfloat value);
	void uploadTexture(GLint level, GLint internalformat, GLsizei w, GLsizei h, GLenum format, GLenum type, const void *data);
	void uploadTextureRegion(GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, const void *data);
	// Into texels no gathered draw samples (a glyph in free atlas space):
	// nothing need go first.
	void uploadUnsampledTextureRegion(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, const void *data);
	void uploadCompressedTexture(GLint level, GLenum internalformat, GLsizei w, GLsizei h, GLsizei size, const void *data);
	void generateMipmap();

	// Clears, reads and copies of the bound framebuffers: what is gathered
	// is drawn into them first. A clear colour of null keeps the last one.
	void clear(GLbitfield mask, const float *rgba = nullptr);
	// One colour attachment of several; true when it left the draw buffers
	// at that one alone (GL before 3.0), for the caller to set them again.
	bool clearColorBuffer(GLint drawbuffer, const float *rgba);
	void readPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void *out);
	// Copies the read framebuffer's colour into the draw framebuffer's,
	// w by h from the origin (a multisampled one resolved).
	void resolveColor(GLint w, GLint h);
	void discardFramebuffer(const std::vector<GLenum> &attachments);
	// Waits for every draw, the gathered ones sent first.
	void finish();

	// Writes to the buffer bound to target (named buffer): gathered draws
	// read only the shared quad indices, so only a write to those sends them.
	void bufferData(GLenum target, GLuint buffer, GLsizeiptr size, const void *data, GLenum usage);
	void bufferSubData(GLenum target, GLuint buffer, GLintptr offset, GLsizeiptr size, const void *data);

	void setTextureFilter(Texture::Filter &f);
	GLint getGLWrapMode(Texture::WrapMode mode);
	void setTextureWrap(const Texture::Wrap &w);
	// Brings a wrap to what this context can do for a texture of that size;
	// false when the wrap asked for could not be kept.
	bool fitTextureWrap(Texture::Wrap &w, int width, int height) const;
	bool isClampZeroTextureWrapSupported() const;

	void updateTextureMemorySize(size_t oldsize, size_t newsize);

	int getMaxTextureSize() const { return maxTextureSize; }
	int getMaxRenderTargets() const { return maxRenderTargets; }
	int getMaxRenderbufferSamples() const { return maxRenderbufferSamples; }
	int getMaxTextureUnits() const { return maxTextureUnits; }
	float getMaxPointSize() const { return maxPointSize; }
	float getMaxAnisotropy() const { return maxAnisotropy; }

	// GL objects dropped on a thread without the context are deleted later,
	// on the context's thread (before the next draw, or when it goes).
	enum ObjectKind { OBJECT_TEXTURE, OBJECT_BUFFER, OBJECT_PROGRAM, OBJECT_FRAMEBUFFER, OBJECT_RENDERBUFFER };
	void deleteObject(ObjectKind kind, GLuint name);
	bool isContextThread() const;
	void flushDeferredDeletes();

	// glGetError until it reports nothing, bounded: a lost context can keep
	// answering with an error for ever. Returns the last error seen.
	static GLenum drainErrors();

	static GLenum getError();
	static GLint getInteger(GLenum name);
	static GLfloat getFloat(GLenum name);
	// Null without a context, or for a name the driver does not know.
	static const char *getString(GLenum name);

	// Names for the objects the layer above keeps; deleted through deleteObject.
	GLuint genTexture();
	void genTextures(GLsizei count, GLuint *out);
	GLuint genFramebuffer();
	GLuint genRenderbuffer();

	GLenum checkFramebufferStatus(GLenum target);
	// Storage for the bound renderbuffer: multisampled with more than one sample.
	void bindRenderbuffer(GLuint renderbuffer);
	void renderbufferStorage(GLsizei samples, GLenum format, GLsizei w, GLsizei h);
	GLint getRenderbufferSamples();
	void setPixelStore(GLenum name, GLint value);
	void setHint(GLenum target, GLenum mode);

	// A stage compiled from code: 0 when no stage object could be made (the
	// error, if any, in error); log gets the compiler's messages.
	GLuint compileStage(GLenum stage, const std::string &code, bool &compiled, std::string &log, GLenum &error);
	void deleteStage(GLuint stage);
	// A program of the two stages, their attributes bound by name; 0 when
	// none could be made. linked tells whether it linked.
	GLuint linkProgram(GLuint vertex, GLuint pixel, const char *const *attribNames, int attribCount, bool &linked);
	std::string getProgramLog(GLuint program);
	void deleteProgramNow(GLuint program);
	GLint getActiveUniformCount(GLuint program);
	void getActiveUniform(GLuint program, GLuint index, std::string &name, GLint &count, GLenum &type);
	GLint getUniformLocation(GLuint program, const char *name);
	GLint getAttribLocation(GLuint program, const char *name);

	// GL's debug output through the callback below, on a desktop context
	// that offers it; false when there is none.
	bool setDebugOutput(bool enable);
	void pushDebugGroup(const char *name);
	void popDebugGroup();

	static const char *errorString(GLenum code);
	static const char *debugSeverityString(GLenum severity);
	static const char *debugSourceString(GLenum source);
	static const char *debugTypeString(GLenum type);

private:
	// Does nothing off the context's thread, and looks at nothing gathered
	// there (the context's thread may be gathering at that moment): an
	// object another Lua thread drops must not draw (or drop) what this one
	// gathered; its GL names are deleted here later, after the draws that
	// use them.
	void flushBatch()
	{
		if (isContextThread() && !batch.empty())
			flushBatchNow();
	}
	void initOpenGLFunctions();
	void initMatrices();
	void initMaxValues();
	void createDefaultTexture();
	void deleteObjectNow(ObjectKind kind, GLuint name);
	void flushBatchNow();
	void flushIfSampled();
	// Sends what is gathered, leaving the caller's active texture unit.
	void flushKeepingUnit();
	void flushIfIndexBuffer(GLenum target, GLuint buffer);
	bool beginGather(DrawBatch::Format format, GLuint texture, size_t vertices, size_t indices, bool ownColors);
	template <typename V>
	bool gatherQuadsOf(DrawBatch::Format format, GLuint texture, const Affine2D &t, const V *in, size_t quads);
	// False when they cannot be gathered: they then go out alone.
	bool gatherQuads(GLuint texture, const Affine2D &t, const Vertex *v, size_t quads);
	bool gatherGlyphs(GLuint texture, const Affine2D &t, const BatchGlyphVertex *v, size_t quads);
	bool gatherShape(DrawBatch::ShapeKind kind, const float *coords, size_t count, const unsigned char *colors);
	bool gatherPoints(const float *coords, size_t count, const unsigned char *colors);
	template <typename V>
	void drawQuadsOfAlone(GLuint texture, const Affine2D &t, const V *v, size_t quads);
	void drawUntexturedAlone(GLenum mode, const float *coords, size_t count, const unsigned char *colors);
	template <typename F>
	void drawQuadRuns(size_t quads, F point);
	bool gatherUntextured(DrawBatch::Format format, size_t indices, const float *coords, size_t count, const unsigned char *colors);
	void setAttribArrays(uint32_t arraybits);
	// Nothing is known of what GL holds of the fixed-function state.
	void forgetFixedState();
	// GL's constant colour before a draw made in that one.
	void sendColor(const float *rgba);
	void sendScissor();
	void drawArraysIn(const float *rgba, GLenum mode, GLint first, GLsizei count);
	void drawElementsIn(const float *rgba, GLenum mode, GLsizei count, GLenum type, const void *indices);
	void prepareDrawState();

	static ProcLoader procLoader;

	GLCaps caps;
	ScreenTargets screenTargets;
	std::thread::id contextThread;

	bool contextInitialized = false;
	float maxAnisotropy = 1.0f;
	int maxTextureSize = 0;
	int maxRenderTargets = 1;
	int maxRenderbufferSamples = 0;
	int maxTextureUnits = 1;
	float maxPointSize = 1.0f;

	struct
	{
		std::vector<GLuint> boundTextures;
		int curTextureUnit = 0;
		uint32_t enabledAttribArrays = 0;
		Viewport viewport;
		Viewport scissor;
		bool scissorOn = false;
		// The box GL holds, in its own coordinates.
		Viewport sentScissor;
		bool sentScissorKnown = false;
		float pointSize = 0.0f;
		bool framebufferSRGBEnabled = false;
		// The draw and the read framebuffer bound.
		GLuint framebuffers[2] = {0, 0};
		GLuint program = 0;
		BuiltinUniforms *builtinUniforms = nullptr;
		// The drawing colour: as the game gave it, as the shader takes it,
		// as vertex bytes, and whether those give it exactly (the shader
		// reads bytes as they are only without gamma correction).
		struct
		{
			Colorf game = Colorf(255.0f, 255.0f, 255.0f, 255.0f);
			float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
			unsigned char bytes[4] = {255, 255, 255, 255};
			bool bytesExact = true;
		} color;
		// What GL holds as the constant colour: set just before a draw
		// that needs another, so colour changes between gathered draws
		// cost no GL call.
		float sentColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
		GLuint defaultTexture = 0;
		// Desktop GL's fixed-function matrices, which its shaders read.
		SentMatrices fixedMatrices;
		// The arrays whose pointers are at the stream's vertices, from
		// which offset, and whether those were glyphs.
		uint32_t batchPointers = 0;
		size_t batchPointerBase = 0;
		bool batchPointersGlyphs = false;
		// The array and the element buffer bound.
		GLuint boundBuffers[2] = {0, 0};
		// What GL holds of the fixed-function state, once it was set on
		// this context: setting what it holds again does nothing, so the
		// gathered draws go on.
		std::vector<std::pair<GLenum, bool>> capabilities;
		struct
		{
			GLenum values[5] = {};
			bool known = false;
		} blend;
		struct
		{
			bool rgba[4] = {};
			bool known = false;
		} colorMask;
		struct
		{
			GLenum compare = 0;
			GLint value = 0;
			GLenum pass = 0;
			bool known = false;
		} stencil;
		GLenum polygonMode = 0;
		bool polygonModeKnown = false;
	} state;

	DrawBatch batch;
	// Where the gathered runs' vertices and indices go out from.
	StreamBuffer streamVertices{GL_ARRAY_BUFFER, 1 << 20};
	StreamBuffer streamIndices{GL_ELEMENT_ARRAY_BUFFER, 256 << 10};
	// The program the gathered draws are made with.
	GLuint batchProgram = 0;
	// The transform the shader is given: none while gathered vertices
	// (through their transforms already) are drawn.
	bool drawingBatch = false;
};

// The process-wide state cache: every GL state change of the renderer goes here.
// Never destroyed: a Lua thread that drops a GL object reaches it, also while
// the process exits.
extern OpenGL &gl;

// The current transform followed by a draw's own, for the length of a scope.
class TransformScope
{
public:
	explicit TransformScope(const Affine2D &t) { gl.pushTransform(t); }
	~TransformScope() { gl.popTransform(); }
	TransformScope(const TransformScope &) = delete;
	TransformScope &operator=(const TransformScope &) = delete;
};

// A named group of GL work in debug tools, for the length of a scope; nothing
// without GL_EXT_debug_marker.
class DebugGroup
{
public:
	explicit DebugGroup(const char *name) : on(gl.getCaps().EXT_debug_marker)
	{
		if (on)
			gl.pushDebugGroup(name);
	}
	~DebugGroup()
	{
		if (on)
			gl.popDebugGroup();
	}

private:
	bool on;
};

} // opengl
} // graphics
} // dido
