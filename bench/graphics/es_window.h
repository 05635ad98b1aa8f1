#pragma once

#include <SDL.h>

struct lua_State;

namespace dido
{
namespace bench
{

// A hidden w x h window on SDL's offscreen driver with a current OpenGL ES 3
// context; the benchmark ends here when there is none.
SDL_Window *openESWindow(int w, int h);

// Whether DIDO_BENCH_GL=desktop asks for the benchmarks that open their window
// through the engine to draw on a desktop OpenGL context instead of ES.
bool desktopGL();

// A new Lua state holding the engine's event, image, font, window and graphics
// modules under `dido`, on SDL's offscreen driver and OpenGL ES (desktop
// OpenGL with DIDO_BENCH_GL=desktop). The window is the script's to open.
lua_State *openGraphicsState();

} // bench
} // dido
