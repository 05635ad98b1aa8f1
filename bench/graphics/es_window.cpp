#include "es_window.h"

#include <cstdio>
#include <cstdlib>

namespace dido
{
namespace bench
{

SDL_Window *openESWindow(int w, int h)
{
	setenv("SDL_VIDEODRIVER", "offscreen", 0);
	SDL_InitSubSystem(SDL_INIT_VIDEO);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
	SDL_Window *window = SDL_CreateWindow("bench", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
	if (window == nullptr || SDL_GL_CreateContext(window) == nullptr)
	{
		fprintf(stderr, "no GL context: %s\n", SDL_GetError());
		exit(1);
	}
	return window;
}

} // bench
} // dido
