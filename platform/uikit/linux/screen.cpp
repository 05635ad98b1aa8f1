#include "uikit/screen.h"

#include <SDL_syswm.h>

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

size_t maxWindowPropertyBytes(SDL_Window *window)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return 0;

	// SDL's X11 video has libX11 loaded; only its request limits are read.
	void *x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
	if (x11 == nullptr)
		return 0;
	typedef long (*RequestSize)(void *display);
	auto extended = (RequestSize) dlsym(x11, "XExtendedMaxRequestSize");
	auto plain = (RequestSize) dlsym(x11, "XMaxRequestSize");
	long units = extended != nullptr ? extended(info.info.x11.display) : 0;
	if (units == 0 && plain != nullptr)
		units = plain(info.info.x11.display);
	dlclose(x11);

	// In 4-byte units, less a property request's header (6 units, and one
	// for the length of a big request).
	if (units <= 7)
		return 0;
	return (size_t) (units - 7) * 4;
}

} // platform
} // dido
