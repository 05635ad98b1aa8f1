// The GL back end's objects and queries: names for textures, framebuffers
// and renderbuffers, programs and their stages, uniforms, pixel store,
// hints, debug output and groups. The layer above keeps the names; GL is
// reached from here.
#include "OpenGL.h"
// Part of the GL back end: only its sources see the GL loader.
#include <glad/gl.h>

#include <cstdio>
#include <vector>

namespace dido
{
namespace graphics
{
namespace opengl
{

namespace
{

// GL calls this itself, so it must keep GLAD_API_PTR's calling convention. Codes the string
// helpers do not recognise print as "unknown".
void GLAD_API_PTR debugCallback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei, const GLchar *msg, const void *)
{
	printf("OpenGL: %s [source=%s, type=%s, severity=%s, id=%d]\n", msg, OpenGL::debugSourceString(source),
		OpenGL::debugTypeString(type), OpenGL::debugSeverityString(severity), (int) id);
}

} // anonymous

// Acts on the framebuffer bound to GL_FRAMEBUFFER. Gathered draws are flushed first, or they would
// land in the new attachment instead of the old one.
void OpenGL::attachTexture(GLenum attachment, GLuint texture)
{
	flushBatch();
	glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, 0);
}

void OpenGL::attachRenderbuffer(GLenum attachment, GLuint renderbuffer)
{
	flushBatch();
	glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, renderbuffer);
}

void OpenGL::setDrawBuffers(GLsizei count, const GLenum *buffers)
{
	// Gathered draws must go out while the previous buffer selection still holds.
	flushBatch();
	glDrawBuffers(count, buffers);
}

// Writes level 0 of the texture bound to the active unit. Nothing is flushed, so a gathered draw
// that samples this texture would see the new texels.
void OpenGL::uploadUnsampledTextureRegion(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, const void *data)
{
	glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, format, type, data);
}

void OpenGL::finish()
{
	// glFinish waits only for commands GL already has, so the gathered draws are handed over
	// first.
	flushBatch();
	glFinish();
}

GLenum OpenGL::getError()
{
	return glGetError();
}

GLint OpenGL::getInteger(GLenum name)
{
	// GL writes nothing when it rejects the name, so the preset zero is returned. The name must be
	// one that yields a single value.
	GLint v = 0;
	glGetIntegerv(name, &v);
	return v;
}

GLfloat OpenGL::getFloat(GLenum name)
{
	GLfloat v = 0.0f;
	glGetFloatv(name, &v);
	return v;
}

const char *OpenGL::getString(GLenum name)
{
	// The pointer stays null until the loader has run, and calling through it would crash.
	if (glad_glGetString == nullptr)
		return nullptr;
	return (const char *) glGetString(name);
}

GLuint OpenGL::genTexture()
{
	GLuint t = 0;
	glGenTextures(1, &t);
	return t;
}

void OpenGL::genTextures(GLsizei count, GLuint *out)
{
	glGenTextures(count, out);
}

GLuint OpenGL::genFramebuffer()
{
	GLuint f = 0;
	glGenFramebuffers(1, &f);
	return f;
}

GLuint OpenGL::genRenderbuffer()
{
	GLuint r = 0;
	glGenRenderbuffers(1, &r);
	return r;
}

GLenum OpenGL::checkFramebufferStatus(GLenum target)
{
	return glCheckFramebufferStatus(target);
}

void OpenGL::bindRenderbuffer(GLuint renderbuffer)
{
	glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
}

void OpenGL::renderbufferStorage(GLsizei samples, GLenum format, GLsizei w, GLsizei h)
{
	// Zero or one sample takes the plain path; both calls size the renderbuffer currently bound.
	if (samples > 1)
		glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
	else
		glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
}

// GL may allocate more samples than were asked for, so the count is read back from the bound
// renderbuffer.
GLint OpenGL::getRenderbufferSamples()
{
	GLint samples = 0;
	glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
	return samples;
}

void OpenGL::setPixelStore(GLenum name, GLint value)
{
	glPixelStorei(name, value);
}

void OpenGL::setHint(GLenum target, GLenum mode)
{
	glHint(target, mode);
}

// Returns a nonzero id even when compilation fails, so callers check compiled and pass the id to
// deleteStage. The error output carries a GL code only when no shader object could be created.
GLuint OpenGL::compileStage(GLenum stage, const std::string &code, bool &compiled, std::string &log, GLenum &error)
{
	compiled = false;
	log.clear();
	GLuint id = glCreateShader(stage);
	if (id == 0)
	{
		error = glGetError();
		return 0;
	}
	error = GL_NO_ERROR;

	const char *src = code.c_str();
	GLint length = (GLint) code.length();
	glShaderSource(id, 1, &src, &length);
	glCompileShader(id);

	GLint loglength = 0;
	glGetShaderiv(id, GL_INFO_LOG_LENGTH, &loglength);
	if (loglength > 0)
	{
		// The extra zeroed element keeps the text terminated whatever the driver writes.
		std::vector<GLchar> text((size_t) loglength + 1, 0);
		glGetShaderInfoLog(id, loglength, nullptr, text.data());
		log = text.data();
	}

	GLint status = GL_FALSE;
	glGetShaderiv(id, GL_COMPILE_STATUS, &status);
	compiled = status != GL_FALSE;
	return id;
}

void OpenGL::deleteStage(GLuint stage)
{
	// Zero is what compileStage returns on failure. A stage still attached to a program is only
	// marked, and goes once that program lets go of it.
	if (stage != 0)
		glDeleteShader(stage);
}

// A program that fails to link is still returned, with linked false, so getProgramLog can read
// why; the caller must delete it. Zero means no program was created.
GLuint OpenGL::linkProgram(GLuint vertex, GLuint pixel, const char *const *attribNames, int attribCount, bool &linked)
{
	linked = false;
	GLuint program = glCreateProgram();
	if (program == 0)
		return 0;

	glAttachShader(program, vertex);
	glAttachShader(program, pixel);
	// Locations take effect only at link time, so they are bound before it. A null name skips its
	// index: {"a", nullptr, "b"} puts a at 0 and b at 2.
	for (int i = 0; i < attribCount; i++)
	{
		if (attribNames[i] != nullptr)
			glBindAttribLocation(program, (GLuint) i, attribNames[i]);
	}
	glLinkProgram(program);

	GLint status = GL_FALSE;
	glGetProgramiv(program, GL_LINK_STATUS, &status);
	linked = status != GL_FALSE;
	return program;
}

std::string OpenGL::getProgramLog(GLuint program)
{
	GLint length = 0;
	glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
	if (length <= 0)
		return "";
	std::vector<GLchar> text((size_t) length + 1, 0);
	glGetProgramInfoLog(program, length, nullptr, text.data());
	return std::string(text.data());
}

// Unlike deleteObject, this neither flushes gathered draws nor defers to the context's thread.
void OpenGL::deleteProgramNow(GLuint program)
{
	if (program != 0)
		glDeleteProgram(program);
}

GLint OpenGL::getActiveUniformCount(GLuint program)
{
	GLint count = 0;
	glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
	return count;
}

void OpenGL::getActiveUniform(GLuint program, GLuint index, std::string &name, GLint &count, GLenum &type)
{
	// Names longer than 255 characters are cut to fit. If GL rejects the index, the presets leave
	// an empty name, count 0 and type 0.
	GLchar text[256] = {};
	GLsizei length = 0;
	count = 0;
	type = 0;
	glGetActiveUniform(program, index, (GLsizei) sizeof(text), &length, &count, &type, text);
	name.assign(text, (size_t) (length > 0 ? length : 0));
}

GLint OpenGL::getUniformLocation(GLuint program, const char *name)
{
	return glGetUniformLocation(program, name);
}

GLint OpenGL::getAttribLocation(GLuint program, const char *name)
{
	return glGetAttribLocation(program, name);
}

void OpenGL::setUniformFloats(GLint location, int components, GLsizei count, const GLfloat *v)
{
	// Uniforms belong to the program in use. If the gathered draws use that program too, they must
	// be drawn with the old values first.
	if (state.program == batchProgram)
		flushBatch();
	// The count is in vectors, not floats: 3 components with count 2 reads six floats. Anything
	// but 1 to 3 is sent as four components.
	switch (components)
	{
	case 1: glUniform1fv(location, count, v); break;
	case 2: glUniform2fv(location, count, v); break;
	case 3: glUniform3fv(location, count, v); break;
	default: glUniform4fv(location, count, v); break;
	}
}

void OpenGL::setUniformInts(GLint location, int components, GLsizei count, const GLint *v)
{
	if (state.program == batchProgram)
		flushBatch();
	switch (components)
	{
	case 1: glUniform1iv(location, count, v); break;
	case 2: glUniform2iv(location, count, v); break;
	case 3: glUniform3iv(location, count, v); break;
	default: glUniform4iv(location, count, v); break;
	}
}

void OpenGL::setUniformMatrices(GLint location, int size, GLsizei count, const GLfloat *m)
{
	if (state.program == batchProgram)
		flushBatch();
	// GL_FALSE means column-major input; size 3 with count 2 reads 18 floats.
	switch (size)
	{
	case 2: glUniformMatrix2fv(location, count, GL_FALSE, m); break;
	case 3: glUniformMatrix3fv(location, count, GL_FALSE, m); break;
	default: glUniformMatrix4fv(location, count, GL_FALSE, m); break;
	}
}

// Returns false when debug output is unavailable, and true once the request is carried out,
// switching off included.
bool OpenGL::setDebugOutput(bool enable)
{
	if (caps.es || !(caps.isGL(43) || caps.KHR_debug || caps.ARB_debug_output))
		return false;

	// Before 4.3 without KHR_debug, the ARB entry points.
	bool khr = caps.isGL(43) || caps.KHR_debug;
	PFNGLDEBUGMESSAGECALLBACKPROC callback = glad_glDebugMessageCallback;
	PFNGLDEBUGMESSAGECONTROLPROC control = glad_glDebugMessageControl;
	if (!khr)
	{
		// The ARB entry points take the same arguments, so the rest of the method can use one pair
		// of pointers.
		callback = (PFNGLDEBUGMESSAGECALLBACKPROC) glad_glDebugMessageCallbackARB;
		control = (PFNGLDEBUGMESSAGECONTROLPROC) glad_glDebugMessageControlARB;
	}
	if (callback == nullptr || control == nullptr)
		return false;

	if (!enable)
	{
		callback(nullptr, nullptr);
		// GL_DEBUG_OUTPUT does not exist in ARB_debug_output, so it is toggled only on the khr
		// path.
		if (khr)
			setEnabled(GL_DEBUG_OUTPUT, false);
		return true;
	}

	// Synchronous output runs the callback inside the GL call that caused the message, on the same
	// thread.
	setEnabled(GL_DEBUG_OUTPUT_SYNCHRONOUS, true);
	callback(debugCallback, nullptr);
	// Order matters: everything is enabled first, then deprecation messages from two sources are
	// muted. Reversed, this call would turn them back on.
	control(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
	control(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR, GL_DONT_CARE, 0, nullptr, GL_FALSE);
	control(GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR, GL_DONT_CARE, 0, nullptr, GL_FALSE);
	if (khr)
		setEnabled(GL_DEBUG_OUTPUT, true);
	return true;
}

void OpenGL::pushDebugGroup(const char *name)
{
	// A length of 0 tells GL to read the name up to its terminator. Each push needs a matching
	// popDebugGroup.
	glPushGroupMarkerEXT(0, name);
}

void OpenGL::popDebugGroup()
{
	glPopGroupMarkerEXT();
}

} // opengl
} // graphics
} // dido
