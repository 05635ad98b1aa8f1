#pragma once

// A real GL context for units: Mesa through SDL's offscreen EGL driver.

#include "modules/graphics/opengl/OpenGL.h"
// The units read GL back themselves, as a driver's test would.
#include <glad/gl.h>

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

class MesaContext : public ::testing::Test
{
protected:
	SDL_Window *window = nullptr;
	SDL_GLContext context = nullptr;

	// Mesa unloads its driver when the display goes, and what it leaked then
	// has no library name to suppress by; loaded for good, its leaks stay
	// attributable.
	static void keepDriverLoaded()
	{
		const char *libs[] = {"libEGL_mesa.so.0", "libLLVM-15.so.1", "libglapi.so.0",
			"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
		for (const char *lib : libs)
			dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
	}

	void open(bool es, int w = 64, int h = 64)
	{
		keepDriverLoaded();
		setenv("SDL_VIDEODRIVER", "offscreen", 1);
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
		window = SDL_CreateWindow("test", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
		ASSERT_NE(window, nullptr) << SDL_GetError();
		makeContext(es);
	}

	void makeContext(bool es)
	{
		SDL_GL_ResetAttributes();
		SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
		if (es)
		{
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
		}
		else
		{
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
		}
		context = SDL_GL_CreateContext(window);
		ASSERT_NE(context, nullptr) << SDL_GetError();
		ASSERT_EQ(SDL_GL_MakeCurrent(window, context), 0);
	}

	// The state cache on the current context, as a module's setMode leaves it.
	void attachCache()
	{
		dido::graphics::opengl::gl = dido::graphics::opengl::OpenGL();
		ASSERT_TRUE(dido::graphics::opengl::gl.initContext());
		dido::graphics::opengl::gl.setupContext();
		// Pixel rows are packed, as the graphics module sets it up.
		glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	}

	void dropContext()
	{
		SDL_GL_DeleteContext(context);
		context = nullptr;
	}

	void TearDown() override
	{
		if (context)
			dropContext();
		if (window)
			SDL_DestroyWindow(window);
		window = nullptr;
		// The video subsystem stays up: quitting it unloads the driver.
	}
};
