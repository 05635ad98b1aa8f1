#pragma once

// Where the screen's pixels go. On the device the screen is a framebuffer the
// application owns (with its colour renderbuffer and, with multisampling, a
// resolve framebuffer); elsewhere it is the context's default framebuffer, 0.

#include <SDL.h>

#include <cstddef>

namespace dido
{
namespace platform
{

struct ScreenTarget
{
	unsigned int framebuffer = 0;
	unsigned int colorbuffer = 0;
	unsigned int resolveFramebuffer = 0;
};

// For the window whose context is current.
ScreenTarget queryScreenTarget(SDL_Window *window);

// The most bytes one window property (an icon, a title, the clipboard's text)
// can hold, or 0 when the window system sets no limit. The device has none; an
// X server refuses a larger request, and Xlib then ends the process.
size_t maxWindowPropertyBytes();

} // platform
} // dido
