/*
 * Answers the renderer's GL calls from scripted values and keeps a text log of them, with no
 * driver involved. FakeGL::install hands fakeLoad to the OpenGL class, which then receives the
 * fake_ functions by name from the entries table. Those functions take no context argument, so
 * they find their script, their log and their name counter through FakeGL::active, and one fake at
 * a time is in charge. A test fills in version, extensions and limits, installs the fake, runs the
 * renderer, and then searches the log with count or matching. A fake must be alive whenever a
 * query stub runs, because queries read active directly.
 */
#include "fake_gl.h"

#include <cstring>
#include <sstream>

// Points to the fake in charge without owning it. The constructor and install set it, and the
// destructor clears it.
FakeGL *FakeGL::active = nullptr;

namespace
{

// Writes the name and its numbers separated by single spaces, so binding texture 5 to target 3553
// becomes "glBindTexture 3553 5". Numbers go through the stream's default six significant digits:
// 1234567 would be logged as 1.23457e+06, so large sizes can't be matched exactly. With no fake
// active the call is dropped.
void record(const char *name, std::initializer_list<double> args = {})
{
	if (FakeGL::active == nullptr)
		return;
	std::ostringstream out;
	out << name;
	for (double a : args)
		out << " " << a;
	FakeGL::active->calls.push_back(out.str());
}

// Defines a stub that only logs. The arguments after the parameter list are what gets logged, and
// they are cast to double because a braced list doesn't accept an implicit narrowing from integer
// types.
#define STUB(name, params, ...) \
	void GLAD_API_PTR fake_##name params { record(#name, {__VA_ARGS__}); }

// Returned pointers must outlive the call, so version points into the fake itself and the joined
// extension list is static. That list is rebuilt on each query, which makes an earlier pointer to
// it stale.
const GLubyte *GLAD_API_PTR fake_glGetString(GLenum name)
{
	static std::string joined;
	if (name == GL_VERSION)
		return (const GLubyte *) FakeGL::active->version.c_str();
	if (name == GL_EXTENSIONS)
	{
		joined.clear();
		for (const std::string &e : FakeGL::active->extensions)
			joined += e + " ";
		return (const GLubyte *) joined.c_str();
	}
	if (name == GL_SHADING_LANGUAGE_VERSION)
		return (const GLubyte *) "1.00";
	return (const GLubyte *) "fake";
}

// The indexed form of the extension query, matching the count given for GL_NUM_EXTENSIONS. An
// index past the end gives an empty string rather than null.
const GLubyte *GLAD_API_PTR fake_glGetStringi(GLenum name, GLuint index)
{
	if (name == GL_EXTENSIONS && index < FakeGL::active->extensions.size())
		return (const GLubyte *) FakeGL::active->extensions[index].c_str();
	return (const GLubyte *) "";
}

void GLAD_API_PTR fake_glGetIntegerv(GLenum pname, GLint *data)
{
	FakeGL &f = *FakeGL::active;
	if (pname == GL_NUM_EXTENSIONS)
	{
		*data = (GLint) f.extensions.size();
		return;
	}
	// A name that isn't scripted leaves data untouched, so the caller keeps whatever it had put
	// there. A scripted one writes all its values, so GL_VIEWPORT needs room for four.
	auto it = f.ints.find(pname);
	if (it != f.ints.end())
	{
		for (size_t i = 0; i < it->second.size(); i++)
			data[i] = it->second[i];
	}
}

void GLAD_API_PTR fake_glGetFloatv(GLenum pname, GLfloat *data)
{
	// Follows the same rule as the integer query: unscripted names write nothing, and a range such
	// as the point size writes two values.
	auto it = FakeGL::active->floats.find(pname);
	if (it != FakeGL::active->floats.end())
	{
		for (size_t i = 0; i < it->second.size(); i++)
			data[i] = it->second[i];
	}
}

// Takes errors from the front, so a test that scripts two sees them in order on two calls and
// GL_NO_ERROR from the third on.
GLenum GLAD_API_PTR fake_glGetError()
{
	FakeGL &f = *FakeGL::active;
	if (f.errors.empty())
		return GL_NO_ERROR;
	GLenum e = f.errors.front();
	f.errors.erase(f.errors.begin());
	return e;
}

void GLAD_API_PTR fake_glGetFramebufferAttachmentParameteriv(GLenum, GLenum, GLenum pname, GLint *data)
{
	if (pname == GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING)
		*data = FakeGL::active->colorEncoding;
}

// Answers false for any capability, even one that glEnable has just been logged for, since enabled
// state isn't tracked.
GLboolean GLAD_API_PTR fake_glIsEnabled(GLenum cap)
{
	return GL_FALSE;
}

// The four glGen stubs draw on one counter, so names never repeat across kinds of object. Starting
// from 100, two textures get 100 and 101 and a buffer made next gets 102. A logged name thus
// identifies one object.
void GLAD_API_PTR fake_glGenTextures(GLsizei n, GLuint *names)
{
	for (GLsizei i = 0; i < n; i++)
		names[i] = FakeGL::active->nextName++;
	record("glGenTextures", {(double) n});
}

void GLAD_API_PTR fake_glGenBuffers(GLsizei n, GLuint *names)
{
	for (GLsizei i = 0; i < n; i++)
		names[i] = FakeGL::active->nextName++;
	record("glGenBuffers", {(double) n});
}

// Logs the count and only the first name, so the array must hold at least one entry and the
// remaining names of a batch can't be checked.
void GLAD_API_PTR fake_glDeleteTextures(GLsizei n, const GLuint *names)
{
	record("glDeleteTextures", {(double) n, (double) names[0]});
}

void GLAD_API_PTR fake_glDeleteBuffers(GLsizei n, const GLuint *names)
{
	record("glDeleteBuffers", {(double) n, (double) names[0]});
}

// The third logged number is 1 if data was supplied and 0 if storage was only reserved. The
// contents aren't kept.
void GLAD_API_PTR fake_glBufferData(GLenum target, GLsizeiptr size, const void *data, GLenum usage)
{
	record("glBufferData", {(double) target, (double) size, data ? 1.0 : 0.0, (double) usage});
}

void GLAD_API_PTR fake_glVertexAttrib4fv(GLuint index, const GLfloat *v)
{
	record("glVertexAttrib4fv", {(double) index, v[0], v[1], v[2], v[3]});
}

void GLAD_API_PTR fake_glInvalidateFramebuffer(GLenum target, GLsizei n, const GLenum *a)
{
	record("glInvalidateFramebuffer", {(double) target, (double) n});
}

// Logs three of the sixteen elements. In GL's column-major order these are the x scale at 0 and
// the translation at 12 and 13.
void GLAD_API_PTR fake_glLoadMatrixf(const GLfloat *m)
{
	record("glLoadMatrixf", {m[0], m[12], m[13]});
}

void GLAD_API_PTR fake_glGenFramebuffers(GLsizei n, GLuint *names)
{
	for (GLsizei i = 0; i < n; i++)
		names[i] = FakeGL::active->nextName++;
	record("glGenFramebuffers", {(double) n});
}

void GLAD_API_PTR fake_glGenRenderbuffers(GLsizei n, GLuint *names)
{
	for (GLsizei i = 0; i < n; i++)
		names[i] = FakeGL::active->nextName++;
	record("glGenRenderbuffers", {(double) n});
}

GLenum GLAD_API_PTR fake_glCheckFramebufferStatus(GLenum target)
{
	record("glCheckFramebufferStatus", {(double) target});
	return FakeGL::active->framebufferStatus;
}

// Shares the ints table with glGetIntegerv but writes exactly one value, and 0 when the name is
// missing or its list is empty.
void GLAD_API_PTR fake_glGetRenderbufferParameteriv(GLenum target, GLenum pname, GLint *data)
{
	auto it = FakeGL::active->ints.find(pname);
	*data = it != FakeGL::active->ints.end() && !it->second.empty() ? it->second[0] : 0;
}

// The row length is remembered because later sub-image uploads depend on it. Other parameters are
// only logged.
void GLAD_API_PTR fake_glPixelStorei(GLenum pname, GLint value)
{
	if (pname == GL_UNPACK_ROW_LENGTH)
		FakeGL::active->unpackRowLength = value;
	record("glPixelStorei", {(double) pname, (double) value});
}

// Logs the call and also copies the pixels, because the caller's memory may be gone by the time a
// test looks. Four bytes per pixel are assumed whatever f and ty say, so pixels must point to data
// of that layout.
void GLAD_API_PTR fake_glTexSubImage2D(GLenum t, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum ty,
	const void *pixels)
{
	record("glTexSubImage2D", {(double) t, (double) level, (double) x, (double) y, (double) w, (double) h, (double) f});
	// RGBA8 rows as GL reads them: row length pixels apart, or packed.
	FakeGL::Upload u{level, x, y, w, h, {}};
	// With a row length of 8 and a width of 2, rows start 32 bytes apart and 8 bytes are taken
	// from each. A row length of 0 means packed rows, 8 bytes apart here.
	size_t stride = (size_t) (FakeGL::active->unpackRowLength > 0 ? FakeGL::active->unpackRowLength : w) * 4;
	const uint8_t *p = (const uint8_t *) pixels;
	for (GLsizei r = 0; r < h; r++)
		u.bytes.insert(u.bytes.end(), p + stride * (size_t) r, p + stride * (size_t) r + (size_t) w * 4);
	FakeGL::active->uploads.push_back(u);
}

// The logged values don't always follow GL's argument order, and some are left out: glTexImage2D
// logs target, level, width, height, internal format and format. Tests that match on text rely on
// these orders, so changing one changes what they must search for.
STUB(glEnable, (GLenum c), (double) c)
STUB(glDisable, (GLenum c), (double) c)
STUB(glHint, (GLenum a, GLenum b), (double) a, (double) b)
STUB(glActiveTexture, (GLenum t), (double) t)
STUB(glBindTexture, (GLenum t, GLuint n), (double) t, (double) n)
STUB(glTexParameteri, (GLenum t, GLenum p, GLint v), (double) t, (double) p, (double) v)
STUB(glTexParameterf, (GLenum t, GLenum p, GLfloat v), (double) t, (double) p, (double) v)
STUB(glTexImage2D, (GLenum t, GLint l, GLint i, GLsizei w, GLsizei h, GLint b, GLenum f, GLenum ty, const void *),
	(double) t, (double) l, (double) w, (double) h, (double) i, (double) f)
STUB(glCompressedTexImage2D, (GLenum t, GLint l, GLenum i, GLsizei w, GLsizei h, GLint b, GLsizei size, const void *),
	(double) t, (double) l, (double) i, (double) w, (double) h, (double) size)
STUB(glGenerateMipmap, (GLenum t), (double) t)
STUB(glFramebufferTexture2D, (GLenum t, GLenum a, GLenum tt, GLuint tex, GLint l), (double) t, (double) a, (double) tt, (double) tex)
STUB(glFramebufferRenderbuffer, (GLenum t, GLenum a, GLenum rt, GLuint rb), (double) t, (double) a, (double) rb)
STUB(glDrawBuffers, (GLsizei n, const GLenum *), (double) n)
STUB(glRenderbufferStorageMultisample, (GLenum t, GLsizei s, GLenum i, GLsizei w, GLsizei h),
	(double) t, (double) s, (double) i, (double) w, (double) h)
STUB(glRenderbufferStorage, (GLenum t, GLenum i, GLsizei w, GLsizei h), (double) t, (double) i, (double) w, (double) h)
STUB(glDeleteFramebuffers, (GLsizei n, const GLuint *names), (double) n, (double) names[0])
STUB(glDeleteRenderbuffers, (GLsizei n, const GLuint *names), (double) n, (double) names[0])
STUB(glVertexAttrib4f, (GLuint i, GLfloat a, GLfloat b, GLfloat c, GLfloat d),
	(double) i, (double) a, (double) b, (double) c, (double) d)
STUB(glEnableVertexAttribArray, (GLuint i), (double) i)
STUB(glDisableVertexAttribArray, (GLuint i), (double) i)
STUB(glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (double) x, (double) y, (double) w, (double) h)
STUB(glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (double) x, (double) y, (double) w, (double) h)
STUB(glPointSize, (GLfloat s), (double) s)
STUB(glMatrixMode, (GLenum m), (double) m)
STUB(glUseProgram, (GLuint p), (double) p)
STUB(glDrawArrays, (GLenum m, GLint f, GLsizei c), (double) m, (double) f, (double) c)
STUB(glBindFramebuffer, (GLenum t, GLuint f), (double) t, (double) f)
STUB(glBindBuffer, (GLenum t, GLuint b), (double) t, (double) b)
STUB(glBufferSubData, (GLenum t, GLintptr o, GLsizeiptr s, const void *), (double) t, (double) o, (double) s)
STUB(glBlendEquation, (GLenum e), (double) e)
STUB(glBlendFuncSeparate, (GLenum a, GLenum b, GLenum c, GLenum d), (double) a, (double) b, (double) c, (double) d)
STUB(glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (double) r, (double) g, (double) b, (double) a)
STUB(glStencilFunc, (GLenum f, GLint r, GLuint m), (double) f, (double) r)
STUB(glStencilOp, (GLenum a, GLenum b, GLenum c), (double) a, (double) b, (double) c)
STUB(glClear, (GLbitfield m), (double) m)
STUB(glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (double) r, (double) g, (double) b, (double) a)
STUB(glPolygonMode, (GLenum f, GLenum m), (double) f, (double) m)
STUB(glFinish, ())

void GLAD_API_PTR fake_noop() {}

// Pairs a GL function's name with its stub, cast to the loader's generic pointer type.
struct Entry
{
	const char *name;
	GLADapiproc proc;
};

// Builds the string and the stub's name from one token, so the two can't drift apart.
#define E(name) {#name, (GLADapiproc) fake_##name}
const Entry entries[] = {
	E(glGetString), E(glGetStringi), E(glGetIntegerv), E(glGetFloatv), E(glGetError), E(glIsEnabled),
	E(glGetFramebufferAttachmentParameteriv),
	E(glGenTextures), E(glGenBuffers), E(glDeleteTextures), E(glDeleteBuffers), E(glBufferData),
	E(glVertexAttrib4fv), E(glInvalidateFramebuffer), E(glLoadMatrixf), E(glEnable), E(glDisable), E(glHint),
	E(glPixelStorei), E(glActiveTexture), E(glBindTexture), E(glTexParameteri), E(glTexParameterf),
	E(glTexImage2D), E(glVertexAttrib4f), E(glEnableVertexAttribArray), E(glDisableVertexAttribArray),
	E(glViewport), E(glScissor), E(glPointSize), E(glMatrixMode), E(glUseProgram), E(glDrawArrays),
	E(glBindFramebuffer), E(glBindBuffer), E(glBufferSubData), E(glBlendEquation), E(glBlendFuncSeparate),
	E(glColorMask), E(glStencilFunc), E(glStencilOp), E(glClear), E(glClearColor), E(glPolygonMode),
	E(glFinish), E(glGenFramebuffers), E(glGenRenderbuffers), E(glCheckFramebufferStatus),
	E(glGetRenderbufferParameteriv), E(glTexSubImage2D), E(glCompressedTexImage2D), E(glGenerateMipmap),
	E(glFramebufferTexture2D), E(glFramebufferRenderbuffer), E(glDrawBuffers), E(glRenderbufferStorageMultisample),
	E(glRenderbufferStorage), E(glDeleteFramebuffers), E(glDeleteRenderbuffers),
};
#undef E

// Looks a name up by linear search. Names without a stub still get a non-null pointer, so a
// function's presence says nothing about the scripted version or extensions, and calls to it leave
// no trace in the log.
GLADapiproc fakeLoad(const char *name)
{
	for (const Entry &e : entries)
		if (strcmp(e.name, name) == 0)
			return e.proc;
	// Everything else exists and does nothing.
	return (GLADapiproc) fake_noop;
}

} // anonymous

// Scripts modest limits that a test can overwrite before the renderer asks for them. The new fake
// becomes active at once, but the renderer isn't routed to it until install is called.
FakeGL::FakeGL()
{
	ints[GL_MAX_TEXTURE_SIZE] = {4096};
	ints[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = {8};
	ints[GL_MAX_VERTEX_ATTRIBS] = {16};
	ints[GL_MAX_SAMPLES] = {4};
	ints[GL_MAX_COLOR_ATTACHMENTS] = {4};
	ints[GL_MAX_DRAW_BUFFERS] = {8};
	ints[GL_VIEWPORT] = {0, 0, 800, 600};
	ints[GL_SCISSOR_BOX] = {0, 0, 800, 600};
	floats[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = {16.0f};
	floats[GL_ALIASED_POINT_SIZE_RANGE] = {1.0f, 64.0f};
	floats[GL_POINT_SIZE] = {1.0f};
	active = this;
}

// Takes fakeLoad out of the OpenGL class, so a later load doesn't reach these stubs. active is
// cleared only if it still points here, so a fake made later keeps its place.
FakeGL::~FakeGL()
{
	dido::graphics::opengl::OpenGL::setProcLoader(nullptr);
	if (active == this)
		active = nullptr;
}

void FakeGL::install()
{
	active = this;
	dido::graphics::opengl::OpenGL::setProcLoader(fakeLoad);
}

int FakeGL::count(const std::string &prefix) const
{
	return (int) matching(prefix).size();
}

std::vector<std::string> FakeGL::matching(const std::string &prefix) const
{
	std::vector<std::string> out;
	for (const std::string &c : calls)
	{
		// The prefix must end where a word of the log ends. "glClear" therefore doesn't match
		// "glClearColor 0 0 0 0", and "glBindTexture 3553 5" doesn't match a bind of texture 57.
		// An empty prefix matches nothing, since no entry starts with a space.
		if (c.compare(0, prefix.size(), prefix) == 0 && (c.size() == prefix.size() || c[prefix.size()] == ' '))
			out.push_back(c);
	}
	return out;
}

// Two ES and two desktop profiles, old and newer of each, with differing extensions, so that one
// test can loop over several feature paths. The version strings follow GL's form, in which ES puts
// its name before the number.
std::vector<GLProfile> fakeProfiles()
{
	return {
		{"es2", "OpenGL ES 2.0 fake", {"GL_OES_texture_npot", "GL_EXT_texture_filter_anisotropic"}},
		{"es3", "OpenGL ES 3.0 fake", {"GL_EXT_texture_filter_anisotropic", "GL_EXT_sRGB_write_control"}},
		{"gl21", "2.1 fake", {"GL_EXT_framebuffer_object", "GL_EXT_framebuffer_blit"}},
		{"gl33", "3.3 fake", {"GL_ARB_framebuffer_object", "GL_KHR_debug"}},
	};
}
