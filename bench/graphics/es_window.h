#pragma once

#include <SDL.h>

namespace dido
{
namespace bench
{

// A hidden w x h window on SDL's offscreen driver with a current OpenGL ES 3
// context; the benchmark ends here when there is none.
SDL_Window *openESWindow(int w, int h);

} // bench
} // dido
