#include "uikit/screen.h"

#include <cstring>

#include <dlfcn.h>

namespace dido
{
namespace platform
{

// Here the window's context draws to its default framebuffer.
ScreenTarget queryScreenTarget(SDL_Window *)
{
	return ScreenTarget();
}

namespace
{

// The server's limit, asked on a connection of our own: SDL's X11 video has
// libX11 loaded, and only its request sizes are read.
size_t askX11PropertyLimit()
{
	void *x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
	if (x11 == nullptr)
		return 0;
	typedef void *(*OpenDisplay)(const char *name);
	typedef int (*CloseDisplay)(void *display);
	typedef long (*RequestSize)(void *display);
	auto open = (OpenDisplay) dlsym(x11, "XOpenDisplay");
	auto close = (CloseDisplay) dlsym(x11, "XCloseDisplay");
	auto extended = (RequestSize) dlsym(x11, "XExtendedMaxRequestSize");
	auto plain = (RequestSize) dlsym(x11, "XMaxRequestSize");

	long units = 0;
	void *display = open != nullptr && close != nullptr ? open(nullptr) : nullptr;
	if (display != nullptr)
	{
		units = extended != nullptr ? extended(display) : 0;
		if (units == 0 && plain != nullptr)
			units = plain(display);
		close(display);
	}
	dlclose(x11);

	// In 4-byte units, less a property request's header (6 units, and one
	// for the length of a big request).
	return units > 7 ? (size_t) (units - 7) * 4 : 0;
}

} // anonymous

size_t maxWindowPropertyBytes()
{
	const char *driver = SDL_GetCurrentVideoDriver();
	if (driver == nullptr || strcmp(driver, "x11") != 0)
		return 0;
	static const size_t limit = askX11PropertyLimit();
	return limit;
}

} // platform
} // dido
