// What the context offers: its version and extensions, its limits, and the
// names of its error and debug codes.
#include "OpenGL.h"
// Part of the GL back end: only its sources see the GL loader.
#include <glad/gl.h>

#include <algorithm>
#include <cstring>

namespace dido
{
namespace graphics
{
namespace opengl
{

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

bool OpenGL::isClampZeroTextureWrapSupported() const
{
	return caps.isGL(13) || caps.EXT_texture_border_clamp || caps.NV_texture_border_clamp;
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
