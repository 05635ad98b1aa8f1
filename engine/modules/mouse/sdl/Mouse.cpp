/*
 * Drives the pointer through SDL and converts between SDL's window coordinates and the drawable's
 * pixels while a window module is loaded; without one, positions pass through unchanged. Reads
 * convert on the way out and setPosition on the way in, while setX and setY do both to keep the
 * other axis. The current cursor and each cached system cursor hold a reference, which the
 * destructor drops.
 */
#include "Mouse.h"
#include "common/Module.h"
#include "common/convert.h"
#include "modules/window/Window.h"

#include <SDL.h>


namespace dido
{
namespace mouse
{
namespace sdl
{

namespace
{

window::Window *loadedWindow()
{
	return Module::getInstance<window::Window>(Module::MODULE_WINDOW);
}

} // anonymous

Mouse::~Mouse()
{
	// While the current cursor still holds SDL's video subsystem.
	if (curCursor != nullptr)
	{
		SDL_SetCursor(SDL_GetDefaultCursor());
		curCursor->release();
	}

	// The cache's references are separate from the one setCursor takes, so a system cursor that is
	// also current is released here a second time.
	for (auto &c : systemCursors)
		c.second->release();
}

const char *Mouse::getName() const
{
	return "dido.mouse.sdl";
}

dido::mouse::Cursor *Mouse::newCursor(image::ImageData *data, int hotx, int hoty)
{
	return new Cursor(data, hotx, hoty);
}

dido::mouse::Cursor *Mouse::getSystemCursor(Cursor::SystemCursor type)
{
	auto it = systemCursors.find(type);
	if (it != systemCursors.end())
		return it->second;

	// The map is touched only once the constructor has returned, so a throw leaves no null entry.
	// The reference from new stays with the cache.
	Cursor *cursor = new Cursor(type);
	systemCursors[type] = cursor;
	return cursor;
}

void Mouse::setCursor(dido::mouse::Cursor *cursor)
{
	// Retained first: if this cursor is already the current one, the release below could otherwise
	// drop its last reference.
	cursor->retain();
	if (curCursor != nullptr)
		curCursor->release();
	curCursor = cursor;
	SDL_SetCursor((SDL_Cursor *) cursor->getHandle());
}

void Mouse::setCursor()
{
	if (curCursor != nullptr)
		curCursor->release();
	curCursor = nullptr;
	SDL_SetCursor(SDL_GetDefaultCursor());
}

dido::mouse::Cursor *Mouse::getCursor() const
{
	return curCursor;
}

bool Mouse::hasCursor() const
{
	// Asks whether SDL has a default cursor at all, not whether setCursor was given one.
	return SDL_GetDefaultCursor() != nullptr;
}

double Mouse::getX() const
{
	int x = 0;
	SDL_GetMouseState(&x, nullptr);
	double dx = x, dy = 0;
	if (auto *win = loadedWindow())
		win->windowToPixelCoords(&dx, &dy);
	return dx;
}

double Mouse::getY() const
{
	int y = 0;
	SDL_GetMouseState(nullptr, &y);
	double dx = 0, dy = y;
	if (auto *win = loadedWindow())
		win->windowToPixelCoords(&dx, &dy);
	return dy;
}

void Mouse::getPosition(double &x, double &y) const
{
	int ix = 0, iy = 0;
	SDL_GetMouseState(&ix, &iy);
	x = ix;
	y = iy;
	if (auto *win = loadedWindow())
		win->windowToPixelCoords(&x, &y);
}

void Mouse::setX(double x)
{
	setPosition(x, getY());
}

void Mouse::setY(double y)
{
	setPosition(getX(), y);
}

void Mouse::setPosition(double x, double y)
{
	// Left null without a window module, in which case SDL warps within the window that has mouse
	// focus.
	SDL_Window *handle = nullptr;
	if (auto *win = loadedWindow())
	{
		handle = (SDL_Window *) win->getHandle();
		win->pixelToWindowCoords(&x, &y);
	}

	SDL_WarpMouseInWindow(handle, toIntSaturated(x), toIntSaturated(y));
	// So the next read sees the move.
	SDL_PumpEvents();
}

void Mouse::setVisible(bool visible)
{
	SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool Mouse::isDown(const std::vector<int> &buttons) const
{
	Uint32 mask = SDL_GetMouseState(nullptr, nullptr);
	for (int b : buttons)
	{
		if (b < 1)
			continue;
		// SDL counts middle as 2 and right as 3, so the two swap: button 2 becomes 3 and tests 1
		// << 2, mask value 4.
		int sdlbutton = b == 2 ? 3 : b == 3 ? 2 : b;
		// The mask has 32 buttons; higher numbers are never down.
		if (sdlbutton > 32)
			continue;
		if (mask & (Uint32(1) << (sdlbutton - 1)))
			return true;
	}
	return false;
}

bool Mouse::isVisible() const
{
	return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

void Mouse::setGrabbed(bool grab)
{
	if (auto *win = loadedWindow())
		win->setMouseGrab(grab);
}

bool Mouse::isGrabbed() const
{
	if (auto *win = loadedWindow())
		return win->isMouseGrabbed();
	return false;
}

bool Mouse::setRelativeMode(bool relative)
{
	return SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE) == 0;
}

bool Mouse::getRelativeMode() const
{
	return SDL_GetRelativeMouseMode() != SDL_FALSE;
}

} // sdl
} // mouse
} // dido
