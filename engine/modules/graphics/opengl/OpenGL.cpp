/*
 * Drives one GL context: it loads the entry points, mirrors what was last sent so that repeated
 * settings cost no GL call, and holds draws back in a batch. Most setters follow one pattern:
 * compare with the mirror in state, flush the batch because its draws belong to the old setting,
 * then send and record the new one. Transforms and the colour wait on the CPU until a draw needs
 * them. initContext has to succeed before setupContext, and deInitContext has to run while the
 * context is still current. GL calls made around this class leave the mirror stale until
 * forgetState.
 */
#include "OpenGL.h"
// Part of the GL back end: only its sources see the GL loader.
#include <glad/gl.h>
#include "modules/graphics/ContextVersion.h"
#include "common/Exception.h"
#include "common/assertion.h"
#include "common/gamma.h"
#include "uikit/screen.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

namespace dido
{
namespace graphics
{
namespace opengl
{

// Never deleted, so no destructor runs at program exit, when the context or other static objects
// may already be gone.
OpenGL &gl = *new OpenGL;

namespace
{

GLADapiproc DIDOGetProcAddress(const char *name)
{
	return (GLADapiproc) SDL_GL_GetProcAddress(name);
}

} // anonymous

OpenGL::OpenGL()
{
	// This sets capacity only; both stacks stay empty until initMatrices gives each its first
	// entry.
	matrices.transform.reserve(10);
	matrices.projection.reserve(2);
	// Transforms made before the first context need a matrix to act on.
	initMatrices();
}

OpenGL::ProcLoader OpenGL::procLoader = DIDOGetProcAddress;

void OpenGL::setProcLoader(ProcLoader load)
{
	// Null brings back the SDL lookup, so procLoader can be called without a test.
	procLoader = load != nullptr ? load : DIDOGetProcAddress;
}

namespace
{

// A string the current context reports, through the loader given (before
// glad has loaded): null when there is none.
template <typename Loader>
const char *contextString(Loader load, GLenum name)
{
	auto getString = (PFNGLGETSTRINGPROC) load("glGetString");
	return getString != nullptr ? (const char *) getString(name) : nullptr;
}

} // anonymous

// Fills version as "version - renderer (vendor)" even when the context turns out too old, so the
// caller can report what was found; it is left untouched only when there is no version string.
bool checkContextVersion(void *(*load)(const char *name), bool gles, int major, int minor, std::string &version)
{
	const char *text = contextString(load, GL_VERSION);
	if (text == nullptr)
		return false;

	version = text;
	const char *renderer = contextString(load, GL_RENDERER);
	if (renderer != nullptr)
		version += " - " + std::string(renderer);
	const char *vendor = contextString(load, GL_VENDOR);
	if (vendor != nullptr)
		version += " (" + std::string(vendor) + ")";

	int got[2] = {0, 0};
	// An ES string starts with words, so reading it with the desktop format fails at the first
	// number and the context is refused.
	if (sscanf(text, gles ? "OpenGL ES %d.%d" : "%d.%d", &got[0], &got[1]) != 2)
		return false;
	// The minor number counts only when the majors are equal. Asked for 3.3, a 4.1 context passes
	// on its major alone, while 3.2 fails because 2 is below 3.
	return got[0] > major || (got[0] == major && got[1] >= minor);
}

bool OpenGL::initContext()
{
	return initContext(procLoader);
}

bool OpenGL::initContext(ProcLoader load)
{
	if (contextInitialized)
		return true;

	// glad needs to know the profile before it loads: ask the context itself.
	const char *version = contextString(load, GL_VERSION);
	if (version == nullptr)
		return false;

	// Desktop and ES have separate glad loaders, and the version string is the only thing that can
	// be asked before one of them has run.
	bool es = strstr(version, "OpenGL ES") != nullptr;
	int loaded = es ? gladLoadGLES2(load) : gladLoadGL(load);
	if (loaded == 0)
		return false;

	// Must come after loading, which finds the extensions, and before initOpenGLFunctions, which
	// chooses by them.
	caps = GLCaps::fromLoader(es);
	contextThread = std::this_thread::get_id();

	initOpenGLFunctions();
	initMatrices();
	contextInitialized = true;
	return true;
}

// Points the core framebuffer names at extension functions on contexts without the core ones, so
// other code can call glGenerateMipmap or glBlitFramebuffer without asking where it came from.
// Runs once glad has loaded, as it copies glad's pointers.
void OpenGL::initOpenGLFunctions()
{
	if (caps.isES(30) || caps.isGL(30) || caps.ARB_framebuffer_object)
		return;

	if (caps.isGL() && caps.EXT_framebuffer_object)
	{
		glad_glBindRenderbuffer = glad_glBindRenderbufferEXT;
		glad_glDeleteRenderbuffers = glad_glDeleteRenderbuffersEXT;
		glad_glGenRenderbuffers = glad_glGenRenderbuffersEXT;
		glad_glRenderbufferStorage = glad_glRenderbufferStorageEXT;
		glad_glGetRenderbufferParameteriv = glad_glGetRenderbufferParameterivEXT;
		glad_glBindFramebuffer = glad_glBindFramebufferEXT;
		glad_glDeleteFramebuffers = glad_glDeleteFramebuffersEXT;
		glad_glGenFramebuffers = glad_glGenFramebuffersEXT;
		glad_glCheckFramebufferStatus = glad_glCheckFramebufferStatusEXT;
		glad_glFramebufferTexture2D = glad_glFramebufferTexture2DEXT;
		glad_glFramebufferRenderbuffer = glad_glFramebufferRenderbufferEXT;
		glad_glGetFramebufferAttachmentParameteriv = glad_glGetFramebufferAttachmentParameterivEXT;
		glad_glGenerateMipmap = glad_glGenerateMipmapEXT;
	}

	// Blit and multisample storage are extensions of their own, so each is looked for separately.
	// The first one found wins; with none, the pointer stays as glad left it.
	if (caps.EXT_framebuffer_blit)
		glad_glBlitFramebuffer = glad_glBlitFramebufferEXT;
	else if (caps.ANGLE_framebuffer_blit)
		glad_glBlitFramebuffer = glad_glBlitFramebufferANGLE;
	else if (caps.NV_framebuffer_blit)
		glad_glBlitFramebuffer = glad_glBlitFramebufferNV;

	if (caps.EXT_framebuffer_multisample)
		glad_glRenderbufferStorageMultisample = glad_glRenderbufferStorageMultisampleEXT;
	else if (caps.APPLE_framebuffer_multisample)
		glad_glRenderbufferStorageMultisample = glad_glRenderbufferStorageMultisampleAPPLE;
	else if (caps.ANGLE_framebuffer_multisample)
		glad_glRenderbufferStorageMultisample = glad_glRenderbufferStorageMultisampleANGLE;
	else if (caps.NV_framebuffer_multisample)
		glad_glRenderbufferStorageMultisample = glad_glRenderbufferStorageMultisampleNV;
}

void OpenGL::initMatrices()
{
	// Each stack must keep at least one entry, since pushTransform and prepareDrawState read
	// back() without a check.
	matrices.transform.clear();
	matrices.projection.clear();
	matrices.transform.push_back(Matrix4());
	matrices.projection.push_back(Matrix4());
}

// Makes a fresh context and the mirror agree, by reading back values the context already has and
// setting the others. Engine settings that outlive a context, such as the colour and the scissor,
// are sent to the new one.
void OpenGL::setupContext()
{
	if (!contextInitialized)
		return;

	initMaxValues();

	const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
	glVertexAttrib4fv(ATTRIB_COLOR, white);
	glVertexAttrib4fv(ATTRIB_CONSTANTCOLOR, white);

	GLint maxvertexattribs = 1;
	glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxvertexattribs);
	// A mask of n low bits; n is clamped so the shift stays defined.
	int n = std::max(0, std::min(maxvertexattribs, 32));
	// With 16 attributes the mask is 0xFFFF. Claiming every array is on makes the switch to 0
	// differ in all 16 bits, so each one is really disabled whatever the context held.
	state.enabledAttribArrays = n >= 32 ? 0xFFFFFFFFu : ((1u << n) - 1u);
	useVertexAttribArrays(0);

	GLint viewport[4] = {0, 0, 0, 0};
	glGetIntegerv(GL_VIEWPORT, viewport);
	// Has to be known before the scissor below, because sendScissor flips the box with this
	// height.
	state.viewport = {viewport[0], viewport[1], viewport[2], viewport[3]};
	// The scissor is kept over contexts: a new one takes it.
	state.sentScissorKnown = false;
	if (state.scissorOn)
	{
		glEnable(GL_SCISSOR_TEST);
		sendScissor();
	}
	else
		glDisable(GL_SCISSOR_TEST);

	// ES has no point size to query, so the mirror starts from 1.
	if (caps.isGL())
		glGetFloatv(GL_POINT_SIZE, &state.pointSize);
	else
		state.pointSize = 1.0f;

	if (caps.isGL(30) || caps.ARB_framebuffer_sRGB || caps.EXT_framebuffer_sRGB || caps.EXT_sRGB_write_control)
		state.framebufferSRGBEnabled = glIsEnabled(GL_FRAMEBUFFER_SRGB) == GL_TRUE;
	else
		state.framebufferSRGBEnabled = false;

	// A context kept from before may still have a program bound.
	GLint program = 0;
	glGetIntegerv(GL_CURRENT_PROGRAM, &program);
	state.program = (GLuint) program;

	// The zeros become true through the loop below. The list must have its size before
	// createDefaultTexture, which looks up the current unit in it.
	state.boundTextures.assign((size_t) maxTextureUnits, 0);
	for (int i = 0; i < maxTextureUnits; i++)
	{
		glActiveTexture(GL_TEXTURE0 + i);
		glBindTexture(GL_TEXTURE_2D, 0);
	}
	glActiveTexture(GL_TEXTURE0);
	state.curTextureUnit = 0;

	createDefaultTexture();

	batch.clear();
	state.batchPointers = 0;
	// Nothing of the last context's fixed-function state holds here.
	forgetFixedState();
	glBindBuffer(GL_ARRAY_BUFFER, 0);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
	state.boundBuffers[0] = state.boundBuffers[1] = 0;
	// Replaces the white set above with the colour chosen through setColor, which may date from
	// before this context; sentColor is then a true record of it.
	glVertexAttrib4fv(ATTRIB_CONSTANTCOLOR, state.color.rgba);
	memcpy(state.sentColor, state.color.rgba, sizeof(state.sentColor));

	// Makes the next prepareDrawState load both matrices, as the new context has neither.
	state.fixedMatrices.forget();

	// prepareDrawState loads the transform without choosing a matrix mode, so GL_MODELVIEW has to
	// be the current one between draws.
	if (caps.isGL())
		glMatrixMode(GL_MODELVIEW);

	// Cached per context: canvases return to the screen often.
	platform::ScreenTarget targets = platform::queryScreenTarget(SDL_GL_GetCurrentWindow());
	screenTargets.framebuffer = targets.framebuffer;
	screenTargets.colorRenderbuffer = targets.colorbuffer;
	screenTargets.resolveFramebuffer = targets.resolveFramebuffer;
	// A new context draws to its screen.
	glBindFramebuffer(GL_FRAMEBUFFER, screenTargets.framebuffer);
	state.framebuffers[0] = state.framebuffers[1] = screenTargets.framebuffer;

	contextInitialized = true;
}

// An empty list or a cleared known flag matches no request, so the next call of each setter
// reaches GL whatever its value.
void OpenGL::forgetFixedState()
{
	state.capabilities.clear();
	state.blend.known = false;
	state.colorMask.known = false;
	state.stencil.known = false;
	state.polygonModeKnown = false;
}

// Brings the mirror back in line after GL calls made elsewhere. What GL can report cheaply is read
// back; the rest is marked unknown and sent again when next set.
void OpenGL::forgetState()
{
	forgetFixedState();
	state.batchPointers = 0;
	// sendColor compares bytes, and the bytes of an ordinary number never equal those of NaN, so
	// spoiling one component is enough to force a send.
	state.sentColor[0] = std::numeric_limits<float>::quiet_NaN();
	state.sentScissorKnown = false;
	state.fixedMatrices.forget();
	GLint v = 0;
	glGetIntegerv(GL_CURRENT_PROGRAM, &v);
	state.program = (GLuint) v;
	glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &v);
	state.boundBuffers[0] = (GLuint) v;
	glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &v);
	state.boundBuffers[1] = (GLuint) v;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &v);
	state.framebuffers[0] = state.framebuffers[1] = (GLuint) v;
	glGetIntegerv(GL_ACTIVE_TEXTURE, &v);
	state.curTextureUnit = (int) (v - GL_TEXTURE0);
	for (size_t i = 0; i < state.boundTextures.size(); i++)
	{
		// GL_TEXTURE_BINDING_2D answers for the active unit alone, so each unit is made active in
		// turn and the one found at the start is restored after the loop.
		glActiveTexture(GL_TEXTURE0 + (GLenum) i);
		glGetIntegerv(GL_TEXTURE_BINDING_2D, &v);
		state.boundTextures[i] = (GLuint) v;
	}
	glActiveTexture(GL_TEXTURE0 + (GLenum) state.curTextureUnit);
}

void OpenGL::deInitContext()
{
	if (!contextInitialized)
		return;

	// What is gathered goes out while the context is there; names queued
	// for this context die with it: delete them while it is current.
	flushBatch();
	batch.clear();
	streamVertices.drop();
	streamIndices.drop();
	flushDeferredDeletes();

	glDeleteTextures(1, &state.defaultTexture);
	state.defaultTexture = 0;
	// From here setScissor and clearScissor only record their change, and the next initContext
	// loads everything anew.
	contextInitialized = false;
}

// Makes a single opaque white texel: 255 reads as 1.0 in the shader, so multiplying by it leaves a
// colour unchanged. The filter is set because GL's default minification filter expects mipmaps,
// and without them the texture would be incomplete. The binding found on entry is put back.
void OpenGL::createDefaultTexture()
{
	GLuint curtexture = state.boundTextures[state.curTextureUnit];

	glGenTextures(1, &state.defaultTexture);
	bindTexture(state.defaultTexture);

	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

	const GLubyte pix[4] = {255, 255, 255, 255};
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pix);

	bindTexture(curtexture);
}

void OpenGL::pushTransform()
{
	// The argument lives in the same vector, which push_back allows: the copy is made before the
	// old storage goes.
	matrices.transform.push_back(matrices.transform.back());
}

void OpenGL::popTransform()
{
	// Nothing is checked here, so each pop must pair with a push and leave the first entry in
	// place.
	matrices.transform.pop_back();
}

void OpenGL::prepareDraw()
{
	flushDeferredDeletes();
	prepareDrawState();
}

void OpenGL::prepareDrawState()
{
	DebugGroup group("Prepare OpenGL draw");

	if (state.builtinUniforms != nullptr)
		state.builtinUniforms->checkSetBuiltinUniforms();

	// Fixed-function matrices exist only on desktop GL; ES 2 and later shaders get them as
	// uniforms.
	if (caps.isGL())
	{
		const Matrix4 &proj = matrices.projection.back();
		const Matrix4 &xform = getDrawTransform();

		// The matrix mode changes only for the projection and goes straight back, which keeps
		// GL_MODELVIEW current for the load below.
		if (state.fixedMatrices.takeProjection(proj))
		{
			glMatrixMode(GL_PROJECTION);
			glLoadMatrixf(proj.getElements());
			glMatrixMode(GL_MODELVIEW);
		}

		if (state.fixedMatrices.takeTransform(xform))
			glLoadMatrixf(xform.getElements());
	}
}

void OpenGL::drawArrays(GLenum mode, GLint first, GLsizei count)
{
	drawArraysIn(state.color.rgba, mode, first, count);
}

void OpenGL::drawElements(GLenum mode, GLsizei count, GLenum type, const void *indices)
{
	drawElementsIn(state.color.rgba, mode, count, type, indices);
}

// Takes the colour from its caller instead of state.color, so a draw can go out in a colour other
// than the current one.
void OpenGL::drawArraysIn(const float *rgba, GLenum mode, GLint first, GLsizei count)
{
	sendColor(rgba);
	glDrawArrays(mode, first, count);
	++stats.drawCalls;
}

void OpenGL::drawElementsIn(const float *rgba, GLenum mode, GLsizei count, GLenum type, const void *indices)
{
	sendColor(rgba);
	glDrawElements(mode, count, type, indices);
	++stats.drawCalls;
}

// Switches only the arrays that differ. With 0011 enabled and 0101 wanted, the difference is 0110:
// bit 1 is disabled, bit 2 enabled, and bit 0 is not touched.
void OpenGL::setAttribArrays(uint32_t arraybits)
{
	uint32_t diff = arraybits ^ state.enabledAttribArrays;
	if (diff == 0)
		return;

	for (uint32_t i = 0; i < 32; i++)
	{
		uint32_t bit = 1u << i;
		if (diff & bit)
		{
			if (arraybits & bit)
				glEnableVertexAttribArray(i);
			else
				glDisableVertexAttribArray(i);
		}
	}

	state.enabledAttribArrays = arraybits;

	// A disabled colour array reads the constant value: white multiplies by 1.
	if ((diff & ATTRIBFLAG_COLOR) && !(arraybits & ATTRIBFLAG_COLOR))
		glVertexAttrib4f(ATTRIB_COLOR, 1.0f, 1.0f, 1.0f, 1.0f);
	// Nothing is known of the constant colour after an array stood for it:
	// the next draw sends its own.
	if ((diff & ATTRIBFLAG_CONSTANTCOLOR) && !(arraybits & ATTRIBFLAG_CONSTANTCOLOR))
		state.sentColor[0] = std::numeric_limits<float>::quiet_NaN();
}

namespace
{

// A colour of whole numbers from 0 to 255 (the common kind) is its own
// bytes: converting it to 0-1 and rounding back would give them again.
bool wholeColorBytes(const Colorf &c, unsigned char *bytes)
{
	const float v[4] = {c.r, c.g, c.b, c.a};
	for (int i = 0; i < 4; i++)
	{
		// The range is tested before the cast because converting an out-of-range float to int is
		// undefined; written this way the test also turns away NaN. A value such as 127.5 becomes
		// 127, differs from itself and fails. Bytes written before a failure are leftovers that
		// the caller overwrites.
		if (!(v[i] >= 0.0f && v[i] <= 255.0f) || (float) (int) v[i] != v[i])
			return false;
		bytes[i] = (unsigned char) (int) v[i];
	}
	return true;
}

} // anonymous

// Keeps the colour in three forms: as the game gave it, as the floats GL gets, and as bytes.
// bytesExact tells whether the bytes can stand for the floats without loss. Nothing is sent here;
// that is left to sendColor at the next draw.
void OpenGL::setColor(const Colorf &c)
{
	float rgba[4];
	unsigned char bytes[4];
	bool exact;
	if (!isGammaCorrect() && wholeColorBytes(c, bytes))
	{
		// What toGLColor gives without gamma correction.
		const float game[4] = {c.r, c.g, c.b, c.a};
		for (int i = 0; i < 4; i++)
			rgba[i] = game[i] / 255.0f;
		exact = true;
	}
	else
	{
		Colorf glc = toGLColor(c);
		const float converted[4] = {glc.r, glc.g, glc.b, glc.a};
		memcpy(rgba, converted, sizeof(rgba));

		// A byte b reads in the shader as b / 255, so the bytes are exact
		// when that gives the colour back; gamma correction would convert
		// them.
		exact = !isGammaCorrect();
		for (int i = 0; i < 4; i++)
		{
			float v = rgba[i];
			bool inRange = v >= 0.0f && v <= 1.0f;
			// Rounds half up as lround does for these (the sum is exact in
			// a double), without the library call.
			bytes[i] = inRange ? (unsigned char) ((double) (v * 255.0f) + 0.5) : 255;
			// A float of 0.5 gives 127.5, which rounds to byte 128, and 128 / 255 is about 0.502,
			// so the colour is not exact. Values outside 0 to 1, and NaN, take byte 255 and are
			// never exact.
			exact = exact && inRange && (float) bytes[i] / 255.0f == v;
		}
	}

	// What was gathered was made in the colour before.
	bool changed = memcmp(rgba, state.color.rgba, sizeof(rgba)) != 0;
	// True is passed only when the old and the new colour are both exact in bytes. If the batch
	// declines, it is handed the old floats, so this has to happen before state.color is
	// overwritten below.
	if (changed && !batch.empty() && !batch.changeColor(exact && state.color.bytesExact))
		batch.carryColors(state.color.rgba);

	state.color.game = c;
	memcpy(state.color.rgba, rgba, sizeof(rgba));
	memcpy(state.color.bytes, bytes, sizeof(bytes));
	state.color.bytesExact = exact;
}

void OpenGL::sendColor(const float *rgba)
{
	// Several colour changes with no draw between them cost no GL call, since only the colour in
	// force at a draw gets here.
	if (memcmp(rgba, state.sentColor, sizeof(state.sentColor)) != 0)
	{
		glVertexAttrib4fv(ATTRIB_CONSTANTCOLOR, rgba);
		memcpy(state.sentColor, rgba, sizeof(state.sentColor));
	}
}

void OpenGL::setViewport(const Viewport &v)
{
	flushBatch();
	glViewport(v.x, v.y, v.w, v.h);
	state.viewport = v;
	// The scissor's GL origin depends on the viewport height.
	if (state.scissorOn)
		sendScissor();
}

void OpenGL::setScissor(const Viewport &box)
{
	if (state.scissorOn && box == state.scissor)
		return;
	flushBatch();
	// Without a context the box is only recorded, and setupContext sends it later. With one, the
	// test is enabled just on the change from off to on.
	if (contextInitialized && !state.scissorOn)
		glEnable(GL_SCISSOR_TEST);
	state.scissor = box;
	state.scissorOn = true;
	if (contextInitialized)
		sendScissor();
}

void OpenGL::clearScissor()
{
	if (!state.scissorOn)
		return;
	flushBatch();
	if (contextInitialized && state.scissorOn)
		glDisable(GL_SCISSOR_TEST);
	// The box and sentScissor stay as they are: GL keeps its rectangle while the test is off, so
	// turning the same box on again needs no glScissor.
	state.scissorOn = false;
}

void OpenGL::sendScissor()
{
	// Works on a copy so that state.scissor keeps its top-left origin and can be flipped again for
	// another height. With a viewport 600 high, a box at y 10 and 100 high is sent with y = 600 -
	// 110 = 490. On a canvas the box goes out unflipped.
	Viewport v = state.scissor;
	if (!isCanvasBound())
	{
		// GL's window origin is bottom-left, the engine's top-left. 64-bit so
		// a huge box from a script cannot overflow.
		long long y = (long long) state.viewport.h - ((long long) v.y + (long long) v.h);
		v.y = (int) std::max<long long>(std::min<long long>(y, INT32_MAX), INT32_MIN);
	}
	// Compared after the flip, because an unchanged box still needs sending when the viewport
	// height or the target has changed.
	if (state.sentScissorKnown && v == state.sentScissor)
		return;
	glScissor(v.x, v.y, v.w, v.h);
	state.sentScissor = v;
	state.sentScissorKnown = true;
}

void OpenGL::setPointSize(float size)
{
	if (size == state.pointSize)
		return;
	// Point size affects points alone, so a batch of any other format can go on gathering.
	if (batch.getFormat() == DrawBatch::FORMAT_POINTS)
		flushBatch();
	if (caps.isGL())
		glPointSize(size);
	state.pointSize = size;
}

// Tells whether the screen stores its colours as sRGB, and answers true when that cannot be found
// out. The query reads what is bound to GL_FRAMEBUFFER, while the attachment is chosen for the
// screen, so the screen has to be bound.
bool OpenGL::isScreenSRGB()
{
	if (!caps.isGL(30) && !caps.isES(30))
		return true;

	GLenum attachment = GL_COLOR_ATTACHMENT0;
	// Framebuffer 0 has no colour attachments, only named buffers, and ES and desktop GL name the
	// back one differently.
	if (getDefaultFBO() == 0)
		attachment = caps.es ? GL_BACK : GL_BACK_LEFT;

	// Errors left by earlier calls are drained, so that the check after the query speaks of the
	// query alone.
	while (glGetError() != GL_NO_ERROR) {}
	GLint encoding = GL_SRGB;
	glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
	if (glGetError() != GL_NO_ERROR)
		return true;
	return encoding != GL_LINEAR;
}

void OpenGL::setFramebufferSRGB(bool enable)
{
	setEnabled(GL_FRAMEBUFFER_SRGB, enable);
	state.framebufferSRGBEnabled = enable;
}

void OpenGL::bindFramebuffer(GLenum target, GLuint framebuffer)
{
	flushBatch();
	glBindFramebuffer(target, framebuffer);
	// Slot 0 mirrors the draw target and slot 1 the read target. GL_FRAMEBUFFER passes both tests
	// and sets both, as it does in GL.
	if (target != GL_READ_FRAMEBUFFER)
		state.framebuffers[0] = framebuffer;
	if (target != GL_DRAW_FRAMEBUFFER)
		state.framebuffers[1] = framebuffer;
	if (target == GL_FRAMEBUFFER)
		++stats.framebufferBinds;
}

void OpenGL::setEnabled(GLenum capability, bool enable)
{
	// A capability missing from the list has an unknown state and is sent whatever is asked. The
	// iterator is used again after flushBatch, so a flush must not add to this list.
	auto known = std::find_if(state.capabilities.begin(), state.capabilities.end(),
		[capability](const std::pair<GLenum, bool> &c) { return c.first == capability; });
	if (known != state.capabilities.end() && known->second == enable)
		return;
	flushBatch();
	if (enable)
		glEnable(capability);
	else
		glDisable(capability);
	if (known != state.capabilities.end())
		known->second = enable;
	else
		state.capabilities.emplace_back(capability, enable);
}

void OpenGL::setBlendFunction(GLenum equation, GLenum srcRGB, GLenum dstRGB, GLenum srcA, GLenum dstA)
{
	const GLenum values[5] = {equation, srcRGB, dstRGB, srcA, dstA};
	if (state.blend.known && memcmp(values, state.blend.values, sizeof(values)) == 0)
		return;
	flushBatch();
	glBlendEquation(equation);
	glBlendFuncSeparate(srcRGB, dstRGB, srcA, dstA);
	memcpy(state.blend.values, values, sizeof(values));
	state.blend.known = true;
}

void OpenGL::setColorMask(bool r, bool g, bool b, bool a)
{
	const bool rgba[4] = {r, g, b, a};
	if (state.colorMask.known && memcmp(rgba, state.colorMask.rgba, sizeof(rgba)) == 0)
		return;
	flushBatch();
	glColorMask(r, g, b, a);
	memcpy(state.colorMask.rgba, rgba, sizeof(rgba));
	state.colorMask.known = true;
}

void OpenGL::setStencil(GLenum compare, GLint value, GLenum pass)
{
	if (state.stencil.known && state.stencil.compare == compare && state.stencil.value == value && state.stencil.pass == pass)
		return;
	flushBatch();
	glStencilFunc(compare, value, 0xFFFFFFFF);
	// The pass operation applies only where the stencil and depth tests both succeed; a fragment
	// failing either leaves the stencil value alone.
	glStencilOp(GL_KEEP, GL_KEEP, pass);
	state.stencil.compare = compare;
	state.stencil.value = value;
	state.stencil.pass = pass;
	state.stencil.known = true;
}

void OpenGL::setPolygonMode(GLenum mode)
{
	if (state.polygonModeKnown && state.polygonMode == mode)
		return;
	flushBatch();
	glPolygonMode(GL_FRONT_AND_BACK, mode);
	state.polygonMode = mode;
	state.polygonModeKnown = true;
}

void OpenGL::useProgram(GLuint program)
{
	if (program == state.program)
		return;
	flushBatch();
	glUseProgram(program);
	state.program = program;
	++stats.shaderSwitches;
}

// Unlike useProgram it leaves the batch gathered, so afterwards state.program can differ from
// batchProgram, which bindTextureToUnit compares.
void OpenGL::bindProgramForUpload(GLuint program)
{
	if (program == state.program)
		return;
	glUseProgram(program);
	state.program = program;
	++stats.shaderSwitches;
}

void OpenGL::setTextureUnit(int unit)
{
	// Until setupContext has sized the list it is empty, and any unit is refused. The negative
	// test comes first because the cast would turn -1 into a huge number.
	if (unit < 0 || (size_t) unit >= state.boundTextures.size())
		throw Exception("Invalid texture unit index (%d).", unit);

	if (unit != state.curTextureUnit)
		glActiveTexture(GL_TEXTURE0 + unit);

	state.curTextureUnit = unit;
}

void OpenGL::bindTexture(GLuint texture)
{
	if (state.boundTextures.empty())
		return;
	if (texture != state.boundTextures[state.curTextureUnit])
	{
		state.boundTextures[state.curTextureUnit] = texture;
		glBindTexture(GL_TEXTURE_2D, texture);
	}
}

// When the texture is already on the unit nothing happens at all, so even with restoreprev false a
// caller cannot count on that unit being active afterwards.
void OpenGL::bindTextureToUnit(GLuint texture, int unit, bool restoreprev)
{
	if (unit < 0 || (size_t) unit >= state.boundTextures.size())
		throw Exception("Invalid texture unit index.");

	if (texture != state.boundTextures[unit])
	{
		// Draws gathered for the bound program read its textures on the
		// other units when they go out: they go before one changes.
		if (unit != 0 && state.program == batchProgram)
			flushKeepingUnit();
		int oldtextureunit = state.curTextureUnit;
		if (unit != state.curTextureUnit)
		{
			glActiveTexture(GL_TEXTURE0 + unit);
			state.curTextureUnit = unit;
		}

		state.boundTextures[unit] = texture;
		glBindTexture(GL_TEXTURE_2D, texture);

		if (restoreprev)
			setTextureUnit(oldtextureunit);
	}
}

void OpenGL::deleteTexture(GLuint texture)
{
	deleteObject(OBJECT_TEXTURE, texture);
}

// Runs before any write to the bound texture. Gathered draws were issued against the old contents
// and would show the new pixels if they went out after the write.
void OpenGL::flushIfSampled()
{
	if (batch.empty() || state.boundTextures.empty())
		return;
	// The batch samples its textures on unit 0, bound as they go out, and
	// a shader's own textures on the other units, bound now.
	GLuint texture = state.boundTextures[state.curTextureUnit];
	bool sampled = batch.usesTexture(texture);
	for (size_t unit = 1; unit < state.boundTextures.size() && !sampled; unit++)
		sampled = state.boundTextures[unit] == texture;
	if (!sampled)
		return;
	// Sending binds the batch's texture: the write goes to the caller's.
	flushKeepingUnit();
	bindTexture(texture);
}

// Sending the batch may change the active unit, and callers go on to use the one they had chosen.
void OpenGL::flushKeepingUnit()
{
	if (batch.empty())
		return;
	int unit = state.curTextureUnit;
	flushBatch();
	setTextureUnit(unit);
}

void OpenGL::setTextureParameter(GLenum name, GLint value)
{
	flushIfSampled();
	glTexParameteri(GL_TEXTURE_2D, name, value);
}

void OpenGL::setTextureParameter(GLenum name, GLfloat value)
{
	flushIfSampled();
	glTexParameterf(GL_TEXTURE_2D, name, value);
}

// Writes to the texture on the active unit. Null data allocates the level and leaves its contents
// undefined.
void OpenGL::uploadTexture(GLint level, GLint internalformat, GLsizei w, GLsizei h, GLenum format, GLenum type, const void *data)
{
	flushIfSampled();
	glTexImage2D(GL_TEXTURE_2D, level, internalformat, w, h, 0, format, type, data);
}

void OpenGL::uploadTextureRegion(GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, const void *data)
{
	flushIfSampled();
	glTexSubImage2D(GL_TEXTURE_2D, level, x, y, w, h, format, type, data);
}

void OpenGL::uploadCompressedTexture(GLint level, GLenum internalformat, GLsizei w, GLsizei h, GLsizei size, const void *data)
{
	flushIfSampled();
	glCompressedTexImage2D(GL_TEXTURE_2D, level, internalformat, w, h, 0, size, data);
}

// The smaller levels are computed from the base level, so that one must be uploaded first, and
// again before each rebuild.
void OpenGL::generateMipmap()
{
	flushIfSampled();
	glGenerateMipmap(GL_TEXTURE_2D);
}

// Earlier draws go out first so that the clear covers them. A null colour leaves GL's clear colour
// as it is, which suits a mask without the colour bit.
void OpenGL::clear(GLbitfield mask, const float *rgba)
{
	flushBatch();
	if (rgba != nullptr)
		glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
	glClear(mask);
}

// Returns true when the draw buffer selection was changed, which the caller then has to set again.
// The older path can clear one buffer only by selecting it: drawbuffer 2 selects
// GL_COLOR_ATTACHMENT2.
bool OpenGL::clearColorBuffer(GLint drawbuffer, const float *rgba)
{
	flushBatch();
	if (caps.isCore30())
	{
		glClearBufferfv(GL_COLOR, drawbuffer, rgba);
		return false;
	}
	glDrawBuffer(GL_COLOR_ATTACHMENT0 + (GLenum) drawbuffer);
	clear(GL_COLOR_BUFFER_BIT, rgba);
	return true;
}

void OpenGL::readPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void *out)
{
	// The pixels read must include the draws still waiting in the batch.
	flushBatch();
	glReadPixels(x, y, w, h, format, type, out);
}

// The multisampled framebuffer has to be bound for reading and the plain one for drawing. Both
// rectangles are the same because a resolving blit may not scale.
void OpenGL::resolveColor(GLint w, GLint h)
{
	flushBatch();
	if (caps.APPLE_framebuffer_multisample && !caps.isES(30))
		glResolveMultisampleFramebufferAPPLE();
	else
		glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// Contents of the attachments are undefined afterwards, so gathered draws that may still need them
// go out first.
void OpenGL::discardFramebuffer(const std::vector<GLenum> &attachments)
{
	flushBatch();
	if (caps.isES(30) || caps.isGL(43) || caps.ARB_invalidate_subdata)
		glInvalidateFramebuffer(GL_FRAMEBUFFER, (GLint) attachments.size(), attachments.data());
	else
		glDiscardFramebufferEXT(GL_FRAMEBUFFER, (GLint) attachments.size(), attachments.data());
}

// GL folds the mipmap choice into the minification filter: the first word filters within a level,
// the last between levels. Linear min with nearest mipmap gives GL_LINEAR_MIPMAP_NEAREST. f is
// also an output, as its anisotropy becomes the value really in use.
void OpenGL::setTextureFilter(Texture::Filter &f)
{
	GLint gmin = f.min == Texture::FILTER_NEAREST ? GL_NEAREST : GL_LINEAR;
	GLint gmag = f.mag == Texture::FILTER_NEAREST ? GL_NEAREST : GL_LINEAR;

	if (f.mipmap != Texture::FILTER_NONE)
	{
		if (f.min == Texture::FILTER_NEAREST && f.mipmap == Texture::FILTER_NEAREST)
			gmin = GL_NEAREST_MIPMAP_NEAREST;
		else if (f.min == Texture::FILTER_NEAREST && f.mipmap == Texture::FILTER_LINEAR)
			gmin = GL_NEAREST_MIPMAP_LINEAR;
		else if (f.min == Texture::FILTER_LINEAR && f.mipmap == Texture::FILTER_NEAREST)
			gmin = GL_LINEAR_MIPMAP_NEAREST;
		else if (f.min == Texture::FILTER_LINEAR && f.mipmap == Texture::FILTER_LINEAR)
			gmin = GL_LINEAR_MIPMAP_LINEAR;
		else
			gmin = GL_LINEAR;
	}

	setTextureParameter(GL_TEXTURE_MIN_FILTER, gmin);
	setTextureParameter(GL_TEXTURE_MAG_FILTER, gmag);

	if (caps.EXT_texture_filter_anisotropic)
	{
		// NaN from a script must not reach GL; treat it as the lowest setting.
		float a = std::isnan(f.anisotropy) ? 1.0f : f.anisotropy;
		// With a limit of 16, a request for 32 is stored as 16 and a request for 0 as 1.
		f.anisotropy = std::min(std::max(a, 1.0f), maxAnisotropy);
		setTextureParameter(GL_TEXTURE_MAX_ANISOTROPY_EXT, f.anisotropy);
	}
	else
		f.anisotropy = 1.0f;
}

// Unknown modes fall back to clamping. Border clamping is passed on without asking for support;
// fitTextureWrap is what replaces it where it is not available.
GLint OpenGL::getGLWrapMode(Texture::WrapMode mode)
{
	switch (mode)
	{
	case Texture::WRAP_CLAMP:
	default:
		return GL_CLAMP_TO_EDGE;
	case Texture::WRAP_CLAMP_ZERO:
		return GL_CLAMP_TO_BORDER;
	case Texture::WRAP_REPEAT:
		return GL_REPEAT;
	case Texture::WRAP_MIRRORED_REPEAT:
		return GL_MIRRORED_REPEAT;
	}
}

void OpenGL::setTextureWrap(const Texture::Wrap &w)
{
	setTextureParameter(GL_TEXTURE_WRAP_S, getGLWrapMode(w.s));
	setTextureParameter(GL_TEXTURE_WRAP_T, getGLWrapMode(w.t));
}

// Changes w in place to what the context can do. The result is false only when a size that is not
// a power of two forces a mode other than clamp to be given up; replacing clamp-to-zero still
// returns true.
bool OpenGL::fitTextureWrap(Texture::Wrap &w, int width, int height) const
{
	bool success = true;
	// A power of two shares no bit with the number below it: 256 & 255 is 0, while 300 & 299 is
	// 296.
	auto pow2 = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
	bool es2Only = caps.isES(20) && !caps.isES(30);
	if (es2Only && !caps.OES_texture_npot && (!pow2(width) || !pow2(height)))
	{
		if (w.s != Texture::WRAP_CLAMP || w.t != Texture::WRAP_CLAMP)
			success = false;
		w.s = w.t = Texture::WRAP_CLAMP;
	}

	if (!isClampZeroTextureWrapSupported())
	{
		if (w.s == Texture::WRAP_CLAMP_ZERO)
			w.s = Texture::WRAP_CLAMP;
		if (w.t == Texture::WRAP_CLAMP_ZERO)
			w.t = Texture::WRAP_CLAMP;
	}
	return success;
}


// Several threads can apply changes without losing one: if another got in between,
// compare_exchange_weak reloads now and the sum is made again. The difference is signed so that
// shrinking works: 1000 with a change from 400 to 100 gives 700. A sum below zero is held at 0
// instead of wrapping.
void SharedSize::change(size_t oldsize, size_t newsize)
{
	size_t now = value.load();
	size_t next;
	do
	{
		long long sum = (long long) now + ((long long) newsize - (long long) oldsize);
		next = (size_t) std::max(sum, 0LL);
	} while (!value.compare_exchange_weak(now, next));
}

// An old size of 0 adds a new texture to the total, and a new size of 0 takes one out.
void OpenGL::updateTextureMemorySize(size_t oldsize, size_t newsize)
{
	stats.textureMemory.change(oldsize, newsize);
}

} // opengl
} // graphics
} // dido
