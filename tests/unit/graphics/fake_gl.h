#pragma once

// A recording stand-in for a GL driver: the loader hands out stubs that log
// each call, and the version, extensions and limits are scripted, so the
// renderer can be driven through profiles this machine lacks.

#include "modules/graphics/opengl/OpenGL.h"
// A stand-in for the driver: it fills the GL loader's entry points itself.
#include <glad/gl.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FakeGL
{
	std::string version = "OpenGL ES 3.0 fake";
	std::vector<std::string> extensions;
	std::map<GLenum, std::vector<GLint>> ints;
	std::map<GLenum, std::vector<GLfloat>> floats;
	// Answers of glGetError, first to last; GL_NO_ERROR once used up.
	std::vector<GLenum> errors;
	std::vector<std::string> calls;
	GLuint nextName = 100;
	// What glCheckFramebufferStatus answers.
	GLenum framebufferStatus = GL_FRAMEBUFFER_COMPLETE;
	// The colour encoding glGetFramebufferAttachmentParameteriv reports.
	GLint colorEncoding = GL_SRGB;
	// The last GL_UNPACK_ROW_LENGTH set; sub-image uploads read rows with it.
	GLint unpackRowLength = 0;

	// Each glTexSubImage2D with the bytes GL would have read.
	struct Upload
	{
		int level, x, y, w, h;
		std::vector<uint8_t> bytes;
	};
	std::vector<Upload> uploads;

	FakeGL();
	~FakeGL();

	// Makes the cache load this fake from now on.
	void install();
	void clearCalls() { calls.clear(); }
	// Calls whose text starts with prefix ("glBindTexture" or "glBindTexture 3553 5").
	int count(const std::string &prefix) const;
	std::vector<std::string> matching(const std::string &prefix) const;

	static FakeGL *active;
};

// A profile for the table tests.
struct GLProfile
{
	const char *name;
	const char *version;
	std::vector<std::string> extensions;
};

std::vector<GLProfile> fakeProfiles();
