#include "OpenGL.h"
// Part of the GL back end: only its sources see the GL loader.
#include <glad/gl.h>
#include "GLBuffer.h"
#include "common/Exception.h"
#include "common/RecursiveMutex.h"
#include "common/assertion.h"
#include "common/gamma.h"
#include "uikit/screen.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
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

OpenGL &gl = *new OpenGL;

namespace
{

GLADapiproc DIDOGetProcAddress(const char *name)
{
	return (GLADapiproc) SDL_GL_GetProcAddress(name);
}

// Names queued by threads without the context. Process-wide like the context.
struct DeferredDeletes
{
	thread::RecursiveMutex lock;
	std::vector<std::pair<OpenGL::ObjectKind, GLuint>> names;
	// Read before every draw: most find nothing queued without the lock.
	std::atomic<bool> pending{false};
};

DeferredDeletes &deferred()
{
	static DeferredDeletes *d = new DeferredDeletes;
	return *d;
}

} // anonymous

GLCaps GLCaps::fromLoader(bool es)
{
	GLCaps c;
	// The flags of a profile loaded earlier stay set, so the kind comes from
	// the context itself.
	if (es)
	{
		c.es = true;
		c.version = GLAD_GL_ES_VERSION_3_2 ? 32 : GLAD_GL_ES_VERSION_3_1 ? 31 : GLAD_GL_ES_VERSION_3_0 ? 30 : 20;
	}
	else
	{
		const int versions[][2] = {
			{GLAD_GL_VERSION_4_3, 43}, {GLAD_GL_VERSION_4_2, 42}, {GLAD_GL_VERSION_4_1, 41},
			{GLAD_GL_VERSION_4_0, 40}, {GLAD_GL_VERSION_3_3, 33}, {GLAD_GL_VERSION_3_2, 32},
			{GLAD_GL_VERSION_3_1, 31}, {GLAD_GL_VERSION_3_0, 30}, {GLAD_GL_VERSION_2_1, 21},
			{GLAD_GL_VERSION_2_0, 20}, {GLAD_GL_VERSION_1_5, 15}, {GLAD_GL_VERSION_1_4, 14},
			{GLAD_GL_VERSION_1_3, 13}, {GLAD_GL_VERSION_1_2, 12}, {GLAD_GL_VERSION_1_1, 11},
			{GLAD_GL_VERSION_1_0, 10},
		};
		for (const auto &v : versions)
		{
			if (v[0])
			{
				c.version = v[1];
				break;
			}
		}
	}
#define DIDO_GL_EXTENSION_READ(name) c.name = GLAD_GL_##name != 0;
	DIDO_GL_EXTENSIONS(DIDO_GL_EXTENSION_READ)
#undef DIDO_GL_EXTENSION_READ
	return c;
}

OpenGL::OpenGL()
{
	matrices.transform.reserve(10);
	matrices.projection.reserve(2);
	// Transforms made before the first context need a matrix to act on.
	initMatrices();
}

OpenGL::ProcLoader OpenGL::procLoader = DIDOGetProcAddress;

void OpenGL::setProcLoader(ProcLoader load)
{
	procLoader = load != nullptr ? load : DIDOGetProcAddress;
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
	auto getString = (PFNGLGETSTRINGPROC) load("glGetString");
	if (getString == nullptr)
		return false;
	const char *version = (const char *) getString(GL_VERSION);
	if (version == nullptr)
		return false;

	bool es = strstr(version, "OpenGL ES") != nullptr;
	int loaded = es ? gladLoadGLES2(load) : gladLoadGL(load);
	if (loaded == 0)
		return false;

	caps = GLCaps::fromLoader(es);
	contextThread = std::this_thread::get_id();

	initOpenGLFunctions();
	initMatrices();
	contextInitialized = true;
	return true;
}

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
	matrices.transform.clear();
	matrices.projection.clear();
	matrices.transform.push_back(Matrix4());
	matrices.projection.push_back(Matrix4());
}

void OpenGL::initMaxValues()
{
	if (caps.EXT_texture_filter_anisotropic)
		glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
	else
		maxAnisotropy = 1.0f;

	glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);

	if (caps.isES(30) || caps.isGL(20))
	{
		int maxattachments = 1;
		int maxdrawbuffers = 1;
		glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &maxattachments);
		glGetIntegerv(GL_MAX_DRAW_BUFFERS, &maxdrawbuffers);
		maxRenderTargets = std::min(maxattachments, maxdrawbuffers);
	}
	else
		maxRenderTargets = 1;

	if (caps.isES(30) || caps.isGL(30) || caps.ARB_framebuffer_object || caps.EXT_framebuffer_multisample
		|| caps.APPLE_framebuffer_multisample || caps.ANGLE_framebuffer_multisample)
		glGetIntegerv(GL_MAX_SAMPLES, &maxRenderbufferSamples);
	else
		maxRenderbufferSamples = 0;

	glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &maxTextureUnits);
	// Every engine path needs unit 0; a broken answer must not empty the table.
	maxTextureUnits = std::max(maxTextureUnits, 1);

	GLfloat limits[2] = {1.0f, 1.0f};
	glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, limits);
	maxPointSize = limits[1];
}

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
	state.enabledAttribArrays = n >= 32 ? 0xFFFFFFFFu : ((1u << n) - 1u);
	useVertexAttribArrays(0);

	GLint viewport[4] = {0, 0, 0, 0};
	glGetIntegerv(GL_VIEWPORT, viewport);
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
	glBindBuffer(GL_ARRAY_BUFFER, 0);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
	state.boundBuffers[0] = state.boundBuffers[1] = 0;
	glVertexAttrib4fv(ATTRIB_CONSTANTCOLOR, state.color.rgba);
	memcpy(state.sentColor, state.color.rgba, sizeof(state.sentColor));

	state.fixedMatrices.forget();

	if (caps.isGL())
		glMatrixMode(GL_MODELVIEW);

	// Cached per context: canvases return to the screen often.
	platform::ScreenTarget targets = platform::queryScreenTarget(SDL_GL_GetCurrentWindow());
	screenTargets.framebuffer = targets.framebuffer;
	screenTargets.colorRenderbuffer = targets.colorbuffer;
	screenTargets.resolveFramebuffer = targets.resolveFramebuffer;

	contextInitialized = true;
}

void OpenGL::deInitContext()
{
	if (!contextInitialized)
		return;

	// What is gathered goes out while the context is there; names queued
	// for this context die with it: delete them while it is current.
	flushBatch();
	batch.clear();
	flushDeferredDeletes();

	glDeleteTextures(1, &state.defaultTexture);
	state.defaultTexture = 0;
	contextInitialized = false;
}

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
	matrices.transform.push_back(matrices.transform.back());
}

void OpenGL::popTransform()
{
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

	if (caps.isGL())
	{
		const Matrix4 &proj = matrices.projection.back();
		const Matrix4 &xform = getDrawTransform();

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
		if (!(v[i] >= 0.0f && v[i] <= 255.0f) || (float) (int) v[i] != v[i])
			return false;
		bytes[i] = (unsigned char) (int) v[i];
	}
	return true;
}

} // anonymous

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
			exact = exact && inRange && (float) bytes[i] / 255.0f == v;
		}
	}

	// What was gathered was made in the colour before.
	bool changed = memcmp(rgba, state.color.rgba, sizeof(rgba)) != 0;
	if (changed && !batch.empty() && !batch.changeColor(exact && state.color.bytesExact))
		flushBatch();

	state.color.game = c;
	memcpy(state.color.rgba, rgba, sizeof(rgba));
	memcpy(state.color.bytes, bytes, sizeof(bytes));
	state.color.bytesExact = exact;
}

void OpenGL::sendColor(const float *rgba)
{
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
	flushBatch();
	if (contextInitialized && !state.scissorOn)
		glEnable(GL_SCISSOR_TEST);
	state.scissor = box;
	state.scissorOn = true;
	if (contextInitialized)
		sendScissor();
}

void OpenGL::clearScissor()
{
	flushBatch();
	if (contextInitialized && state.scissorOn)
		glDisable(GL_SCISSOR_TEST);
	state.scissorOn = false;
}

void OpenGL::sendScissor()
{
	Viewport v = state.scissor;
	if (!state.canvasBound)
	{
		// GL's window origin is bottom-left, the engine's top-left. 64-bit so
		// a huge box from a script cannot overflow.
		long long y = (long long) state.viewport.h - ((long long) v.y + (long long) v.h);
		v.y = (int) std::max<long long>(std::min<long long>(y, INT32_MAX), INT32_MIN);
	}
	if (state.sentScissorKnown && v == state.sentScissor)
		return;
	glScissor(v.x, v.y, v.w, v.h);
	state.sentScissor = v;
	state.sentScissorKnown = true;
}

void OpenGL::setPointSize(float size)
{
	if (batch.getFormat() == DrawBatch::FORMAT_POINTS)
		flushBatch();
	if (caps.isGL())
		glPointSize(size);
	state.pointSize = size;
}

bool OpenGL::isScreenSRGB()
{
	if (!caps.isGL(30) && !caps.isES(30))
		return true;

	GLenum attachment = GL_COLOR_ATTACHMENT0;
	if (getDefaultFBO() == 0)
		attachment = caps.es ? GL_BACK : GL_BACK_LEFT;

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
	if (target == GL_FRAMEBUFFER || target == GL_DRAW_FRAMEBUFFER)
		state.canvasBound = framebuffer != screenTargets.framebuffer;
	if (target == GL_FRAMEBUFFER)
		++stats.framebufferBinds;
}

void OpenGL::setEnabled(GLenum capability, bool enable)
{
	flushBatch();
	if (enable)
		glEnable(capability);
	else
		glDisable(capability);
}

void OpenGL::setBlendFunction(GLenum equation, GLenum srcRGB, GLenum dstRGB, GLenum srcA, GLenum dstA)
{
	flushBatch();
	glBlendEquation(equation);
	glBlendFuncSeparate(srcRGB, dstRGB, srcA, dstA);
}

void OpenGL::setColorMask(bool r, bool g, bool b, bool a)
{
	flushBatch();
	glColorMask(r, g, b, a);
}

void OpenGL::setStencil(GLenum compare, GLint value, GLenum pass)
{
	flushBatch();
	glStencilFunc(compare, value, 0xFFFFFFFF);
	glStencilOp(GL_KEEP, GL_KEEP, pass);
}

void OpenGL::setPolygonMode(GLenum mode)
{
	flushBatch();
	glPolygonMode(GL_FRONT_AND_BACK, mode);
}

void OpenGL::useProgram(GLuint program)
{
	flushBatch();
	glUseProgram(program);
	state.program = program;
	++stats.shaderSwitches;
}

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

void OpenGL::flushIfSampled()
{
	if (batch.empty() || state.boundTextures.empty())
		return;
	// The batch samples its texture on unit 0, bound when it goes out, and
	// a shader's own textures on the other units, bound now.
	GLuint texture = state.boundTextures[state.curTextureUnit];
	bool sampled = texture == batch.getTexture();
	for (size_t unit = 1; unit < state.boundTextures.size() && !sampled; unit++)
		sampled = state.boundTextures[unit] == texture;
	if (!sampled)
		return;
	// Sending binds the batch's texture: the write goes to the caller's.
	flushKeepingUnit();
	bindTexture(texture);
}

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

void OpenGL::generateMipmap()
{
	flushIfSampled();
	glGenerateMipmap(GL_TEXTURE_2D);
}

void OpenGL::clear(GLbitfield mask, const float *rgba)
{
	flushBatch();
	if (rgba != nullptr)
		glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
	glClear(mask);
}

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
	flushBatch();
	glReadPixels(x, y, w, h, format, type, out);
}

void OpenGL::resolveColor(GLint w, GLint h)
{
	flushBatch();
	if (caps.APPLE_framebuffer_multisample && !caps.isES(30))
		glResolveMultisampleFramebufferAPPLE();
	else
		glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void OpenGL::discardFramebuffer(const std::vector<GLenum> &attachments)
{
	flushBatch();
	if (caps.isES(30) || caps.isGL(43) || caps.ARB_invalidate_subdata)
		glInvalidateFramebuffer(GL_FRAMEBUFFER, (GLint) attachments.size(), attachments.data());
	else
		glDiscardFramebufferEXT(GL_FRAMEBUFFER, (GLint) attachments.size(), attachments.data());
}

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
		f.anisotropy = std::min(std::max(a, 1.0f), maxAnisotropy);
		setTextureParameter(GL_TEXTURE_MAX_ANISOTROPY_EXT, f.anisotropy);
	}
	else
		f.anisotropy = 1.0f;
}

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

bool OpenGL::fitTextureWrap(Texture::Wrap &w, int width, int height) const
{
	bool success = true;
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

void OpenGL::drawTexturedQuad(GLuint texture, const Affine2D &t, const Vertex *v)
{
	if (gatherQuads(texture, t, v, 1))
		return;

	TransformScope transform(t);

	bindTexture(texture);
	useVertexAttribArrays(ATTRIBFLAG_POS | ATTRIBFLAG_TEXCOORD);
	setVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), &v[0].x);
	setVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), &v[0].s);

	prepareDraw();
	drawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Gathered draws

namespace
{

// One holder keeps the shared index buffer large enough for a full batch.
// Made on the first gathered draw (it needs a context) and kept for the
// process: the buffer is a volatile object and follows the context.
QuadIndices *batchIndices = nullptr;

const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const Matrix4 IDENTITY;

} // anonymous

const Matrix4 &OpenGL::getDrawTransform() const
{
	return drawingBatch ? IDENTITY : matrices.transform.back();
}

// Inline: every gathered draw begins here.
__attribute__((always_inline)) inline bool OpenGL::beginGather(DrawBatch::Format format, GLuint texture, size_t vertices, size_t indices, bool ownColors)
{
	if (!canGather() || vertices == 0 || vertices > DrawBatch::MAX_VERTICES
		|| indices > DrawBatch::MAX_INDICES)
	{
		flushBatch();
		return false;
	}

	if (!batch.empty() && !batch.joins(format, texture, vertices, indices, ownColors))
		flushBatchNow();
	if (batch.empty())
	{
		batch.start(format, texture, ownColors);
		batchProgram = state.program;
	}
	return true;
}

namespace
{

// Quads' vertices through a 2D transform; the batch's memory is never the
// caller's. Glyphs carry their own colours; a texture's quad is drawn in the
// draw's.
template <typename V>
__attribute__((always_inline)) inline void quadVertices(V *__restrict out, const Affine2D &m, const V *__restrict src, size_t count, const unsigned char *bytes)
{
	constexpr bool own = std::is_same<V, BatchGlyphVertex>::value;
	for (size_t i = 0; i < count; i++, src++, out++)
	{
		if constexpr (own)
		{
			// Field by field: a whole copy here costs a print more.
			out->x = m.a * src->x + m.c * src->y + m.tx;
			out->y = m.b * src->x + m.d * src->y + m.ty;
			out->s = src->s;
			out->t = src->t;
			memcpy(&out->r, &src->r, 4);
		}
		else
		{
			// Made whole and stored at once, so the compiler keeps one loop.
			V v = *src;
			v.x = m.a * src->x + m.c * src->y + m.tx;
			v.y = m.b * src->x + m.d * src->y + m.ty;
			memcpy(&v.r, bytes, 4);
			*out = v;
		}
	}
}

// Points through a 2D transform into whole vertices (stored at once, so the
// compiler keeps one loop), in one colour or each in its own.
template <bool own>
__attribute__((always_inline)) inline void untexturedVertices(Vertex *__restrict out, const Affine2D &m, const float *__restrict coords, size_t count, const unsigned char *__restrict colors)
{
	for (const float *end = coords + count * 2; coords != end; out++, coords += 2, colors += own ? 4 : 0)
	{
		float x = coords[0], y = coords[1];
		Vertex v;
		v.x = m.a * x + m.c * y + m.tx;
		v.y = m.b * x + m.d * y + m.ty;
		v.s = 0.0f;
		v.t = 0.0f;
		memcpy(&v.r, colors, 4);
		*out = v;
	}
}

} // anonymous

template <typename V>
bool OpenGL::gatherQuadsOf(DrawBatch::Format format, GLuint texture, const Affine2D &t, const V *in, size_t quads)
{
	constexpr bool own = std::is_same<V, BatchGlyphVertex>::value;
	DIDO_ASSERT(own == (format == DrawBatch::FORMAT_GLYPHS), "glyph vertices are gathered as glyphs");
	Affine2D m = matrices.transform.back().times2D(t);
	while (quads > 0)
	{
		// A shader or context that cannot gather refuses the first part.
		size_t n = std::min(quads, DrawBatch::MAX_QUADS);
		if (!beginGather(format, texture, n * 4, n * 6, own))
			return false;

		V *out = batch.next<V>();
		const unsigned char *bytes = batch.colorBytes(state.color.bytes);
		// Most draws are one quad: with the count known the loop unrolls.
		if (n == 1)
			quadVertices(out, m, in, 4, bytes);
		else
			quadVertices(out, m, in, n * 4, bytes);
		in += n * 4;
		batch.addQuads(n);
		quads -= n;
	}
	return true;
}

bool OpenGL::gatherQuads(GLuint texture, const Affine2D &t, const Vertex *v, size_t quads)
{
	return gatherQuadsOf(DrawBatch::FORMAT_QUADS, texture, t, v, quads);
}

bool OpenGL::gatherGlyphs(GLuint texture, const Affine2D &t, const BatchGlyphVertex *v, size_t quads)
{
	return gatherQuadsOf(DrawBatch::FORMAT_GLYPHS, texture, t, v, quads);
}

// Inline into both callers: it is most of a shape's cost.
__attribute__((always_inline)) inline bool OpenGL::gatherUntextured(DrawBatch::Format format, size_t indices, const float *coords, size_t count, const unsigned char *colors)
{
	if (!beginGather(format, state.defaultTexture, count, indices, colors != nullptr))
		return false;

	Affine2D m = matrices.transform.back().get2D();
	Vertex *out = batch.next<Vertex>();
	if (colors != nullptr)
		untexturedVertices<true>(out, m, coords, count, colors);
	else
	{
		const unsigned char *bytes = batch.colorBytes(state.color.bytes);
		// A rectangle's or a short line's four points: the loop unrolls.
		if (count == 4)
			untexturedVertices<false>(out, m, coords, 4, bytes);
		else
			untexturedVertices<false>(out, m, coords, count, bytes);
	}
	return true;
}

bool OpenGL::gatherShape(DrawBatch::ShapeKind kind, const float *coords, size_t count, const unsigned char *colors)
{
	// A refused shape is drawn by the caller, after what was gathered.
	size_t indices = DrawBatch::shapeIndexCount(kind, count);
	if (indices == 0)
	{
		flushBatch();
		return false;
	}
	if (!gatherUntextured(DrawBatch::FORMAT_QUADS, indices, coords, count, colors))
		return false;
	batch.addShape(kind, count);
	return true;
}

bool OpenGL::gatherPoints(const float *coords, size_t count, const unsigned char *colors)
{
	if (!gatherUntextured(DrawBatch::FORMAT_POINTS, 0, coords, count, colors))
		return false;
	batch.addPoints(count);
	return true;
}

void OpenGL::flushBatchNow()
{
	size_t vertices = batch.getVertexCount();
	// Anything the draw itself calls finds nothing gathered.
	batch.clear();
	if (vertices == 0 || !contextInitialized)
		return;

	if (state.curTextureUnit != 0)
		setTextureUnit(0);
	bindTexture(batch.getTexture());

	// One colour for the whole draw goes as the constant colour, as a single
	// draw sends it; several ride in the vertices over a white one.
	bool colors = batch.hasMixedColors() || batch.hasOwnColors();
	uint32_t arrays = ATTRIBFLAG_POS | ATTRIBFLAG_TEXCOORD | (colors ? ATTRIBFLAG_COLOR : 0);
	setAttribArrays(arrays);

	// The vertices go from client memory, which llvmpipe takes faster than
	// a stream buffer refilled per draw. The pointers stay at them until
	// other code sets its own.
	const unsigned char *data = batch.getData();
	bool glyphs = batch.getFormat() == DrawBatch::FORMAT_GLYPHS;
	if (state.batchPointersGlyphs != glyphs)
		state.batchPointers = 0;
	uint32_t missing = arrays & ~state.batchPointers;
	// A caller may be in the middle of writing a buffer of its own: what it
	// bound comes back after the draw.
	GLuint callerArray = state.boundBuffers[0], callerElements = state.boundBuffers[1];
	if (missing != 0)
		bindBuffer(GL_ARRAY_BUFFER, 0);
	const GLsizei stride = glyphs ? sizeof(BatchGlyphVertex) : sizeof(Vertex);
	if (missing & ATTRIBFLAG_POS)
		glVertexAttribPointer(ATTRIB_POS, 2, GL_FLOAT, GL_FALSE, stride, data);
	if ((missing & ATTRIBFLAG_TEXCOORD) && glyphs)
		glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_UNSIGNED_SHORT, GL_TRUE, stride, data + offsetof(BatchGlyphVertex, s));
	else if (missing & ATTRIBFLAG_TEXCOORD)
		glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, stride, data + offsetof(Vertex, s));
	if (missing & ATTRIBFLAG_COLOR)
		glVertexAttribPointer(ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
			data + (glyphs ? offsetof(BatchGlyphVertex, r) : offsetof(Vertex, r)));
	state.batchPointers |= missing;
	state.batchPointersGlyphs = glyphs;

	const float *color = batch.hasMixedColors() ? WHITE : state.color.rgba;

	// The vertices are through their transforms already: the shader takes
	// the projection alone. Names another thread dropped are deleted after
	// the draw: a texture gathered here may be one of them.
	drawingBatch = true;
	prepareDrawState();
	drawingBatch = false;

	if (batch.getFormat() == DrawBatch::FORMAT_POINTS)
		drawArraysIn(color, GL_POINTS, 0, (GLsizei) vertices);
	else if (!batch.isQuadsOnly())
	{
		bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
		drawElementsIn(color, GL_TRIANGLES, (GLsizei) batch.getIndexCount(), GL_UNSIGNED_SHORT, batch.getIndices());
	}
	else if (vertices == 4)
		drawArraysIn(color, GL_TRIANGLE_STRIP, 0, 4);
	else
	{
		if (batchIndices == nullptr)
			batchIndices = new QuadIndices(DrawBatch::MAX_QUADS);
		size_t quads = vertices / 4;
		bindBuffer(GL_ELEMENT_ARRAY_BUFFER, batchIndices->getBuffer()->getHandle());
		drawElementsIn(color, GL_TRIANGLES, (GLsizei) batchIndices->getIndexCount(quads), batchIndices->getType(QuadIndices::maxSizeMade()),
			batchIndices->getPointer(0));
	}
	bindBuffer(GL_ARRAY_BUFFER, callerArray);
	bindBuffer(GL_ELEMENT_ARRAY_BUFFER, callerElements);

	flushDeferredDeletes();
}

void OpenGL::bindBuffer(GLenum target, GLuint buffer)
{
	GLuint &bound = state.boundBuffers[target == GL_ELEMENT_ARRAY_BUFFER ? 1 : 0];
	if (bound != buffer)
	{
		glBindBuffer(target, buffer);
		bound = buffer;
	}
}

void OpenGL::setVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void *pointer)
{
	glVertexAttribPointer(index, size, type, normalized, stride, pointer);
	if (index < 32)
		state.batchPointers &= ~(1u << index);
}

void OpenGL::flushIfIndexBuffer(GLenum target, GLuint buffer)
{
	if (batch.empty() || batchIndices == nullptr || batchIndices->getBuffer()->getHandle() != buffer)
		return;
	// Sending leaves the caller's bindings as they were: the write goes to
	// the buffer still.
	(void) target;
	flushBatch();
}

void OpenGL::bufferData(GLenum target, GLuint buffer, GLsizeiptr size, const void *data, GLenum usage)
{
	flushIfIndexBuffer(target, buffer);
	glBufferData(target, size, data, usage);
}

void OpenGL::bufferSubData(GLenum target, GLuint buffer, GLintptr offset, GLsizeiptr size, const void *data)
{
	flushIfIndexBuffer(target, buffer);
	glBufferSubData(target, offset, size, data);
}

bool OpenGL::isClampZeroTextureWrapSupported() const
{
	return caps.isGL(13) || caps.EXT_texture_border_clamp || caps.NV_texture_border_clamp;
}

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

void OpenGL::updateTextureMemorySize(size_t oldsize, size_t newsize)
{
	stats.textureMemory.change(oldsize, newsize);
}

bool OpenGL::isContextThread() const
{
	return contextInitialized && std::this_thread::get_id() == contextThread;
}

void OpenGL::deleteObject(ObjectKind kind, GLuint name)
{
	if (name == 0)
		return;
	if (isContextThread())
	{
		deleteObjectNow(kind, name);
		return;
	}
	// No context on this thread (or none at all): the context's thread deletes
	// it before its next draw. Without a context the name is already gone.
	if (!contextInitialized)
		return;
	DeferredDeletes &d = deferred();
	thread::Lock lock(d.lock);
	d.names.emplace_back(kind, name);
	d.pending = true;
}

void OpenGL::flushDeferredDeletes()
{
	DeferredDeletes &d = deferred();
	if (!d.pending.load(std::memory_order_acquire))
		return;
	std::vector<std::pair<ObjectKind, GLuint>> names;
	{
		thread::Lock lock(d.lock);
		if (!d.pending)
			return;
		names.swap(d.names);
		d.pending = false;
	}
	for (const auto &n : names)
		deleteObjectNow(n.first, n.second);
}

void OpenGL::deleteObjectNow(ObjectKind kind, GLuint name)
{
	switch (kind)
	{
	case OBJECT_TEXTURE:
		if (batch.getTexture() == name)
			flushBatch();
		for (GLuint &t : state.boundTextures)
		{
			if (t == name)
				t = 0;
		}
		glDeleteTextures(1, &name);
		break;
	case OBJECT_BUFFER:
		// GL unbinds a buffer it deletes.
		for (GLuint &b : state.boundBuffers)
		{
			if (b == name)
				b = 0;
		}
		glDeleteBuffers(1, &name);
		break;
	case OBJECT_PROGRAM:
		if (name == batchProgram)
			flushBatch();
		glDeleteProgram(name);
		break;
	case OBJECT_FRAMEBUFFER:
		// It may be the one the gathered draws go to.
		flushBatch();
		glDeleteFramebuffers(1, &name);
		break;
	case OBJECT_RENDERBUFFER:
		glDeleteRenderbuffers(1, &name);
		break;
	}
}

GLenum OpenGL::drainErrors()
{
	GLenum last = GL_NO_ERROR;
	// A context stays in error for a handful of codes at most; a lost one
	// may never stop reporting.
	for (int i = 0; i < 64; i++)
	{
		GLenum e = glGetError();
		if (e == GL_NO_ERROR)
			break;
		last = e;
	}
	return last;
}

const char *OpenGL::errorString(GLenum code)
{
	switch (code)
	{
	case GL_NO_ERROR:
		return "no error";
	case GL_INVALID_ENUM:
		return "invalid enum";
	case GL_INVALID_VALUE:
		return "invalid value";
	case GL_INVALID_OPERATION:
		return "invalid operation";
	case GL_OUT_OF_MEMORY:
		return "out of memory";
	case GL_INVALID_FRAMEBUFFER_OPERATION:
		return "invalid framebuffer operation";
	case GL_CONTEXT_LOST:
		return "OpenGL context has been lost";
	default:
		break;
	}

	static char text[64] = {};
	memset(text, 0, sizeof(text));
	snprintf(text, sizeof(text), "0x%x", (unsigned) code);
	return text;
}

const char *OpenGL::debugSeverityString(GLenum severity)
{
	switch (severity)
	{
	case GL_DEBUG_SEVERITY_HIGH:
		return "high";
	case GL_DEBUG_SEVERITY_MEDIUM:
		return "medium";
	case GL_DEBUG_SEVERITY_LOW:
		return "low";
	default:
		return "unknown";
	}
}

const char *OpenGL::debugSourceString(GLenum source)
{
	switch (source)
	{
	case GL_DEBUG_SOURCE_API:
		return "API";
	case GL_DEBUG_SOURCE_WINDOW_SYSTEM:
		return "window";
	case GL_DEBUG_SOURCE_SHADER_COMPILER:
		return "shader";
	case GL_DEBUG_SOURCE_THIRD_PARTY:
		return "external";
	case GL_DEBUG_SOURCE_APPLICATION:
		return "DIDO";
	case GL_DEBUG_SOURCE_OTHER:
		return "other";
	default:
		return "unknown";
	}
}

const char *OpenGL::debugTypeString(GLenum type)
{
	switch (type)
	{
	case GL_DEBUG_TYPE_ERROR:
		return "error";
	case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR:
		return "deprecated behavior";
	case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR:
		return "undefined behavior";
	case GL_DEBUG_TYPE_PORTABILITY:
		return "portability";
	case GL_DEBUG_TYPE_PERFORMANCE:
		return "performance";
	case GL_DEBUG_TYPE_OTHER:
		return "other";
	default:
		return "unknown";
	}
}

} // opengl
} // graphics
} // dido
