#include "uikit/screen.h"

namespace dido
{
namespace platform
{

// Here the window's context draws to its default framebuffer.
ScreenTarget queryScreenTarget(SDL_Window *)
{
	return ScreenTarget();
}

} // platform
} // dido
