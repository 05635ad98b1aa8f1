/*
 * Wraps one SDL_Cursor, made either from image pixels or from a system shape. Both constructors
 * throw instead of leaving a null handle, so a Cursor that exists can be given to SDL_SetCursor.
 * The destructor frees the handle.
 */
#include "Cursor.h"
#include "common/Exception.h"
#include "common/threads.h"
#include "modules/image/ImageData.h"

#include <SDL.h>

namespace dido
{
namespace mouse
{
namespace sdl
{

Cursor::Cursor(image::ImageData *data, int hotx, int hoty)
	: type(CURSORTYPE_IMAGE)
	, systemType(CURSOR_MAX_ENUM)
{
	int w = data->getWidth();
	int h = data->getHeight();

	// Another thread may write the pixels while SDL copies them.
	thread::Lock lock(data->getMutex());

	// The surface borrows the image's bytes, so the lock must last until the cursor is made. A row
	// is w * 4 bytes: 64 for an image 16 wide.
	SDL_Surface *surface = SDL_CreateRGBSurfaceFrom(data->getData(), w, h, 32, w * 4,
		0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
	if (surface == nullptr)
		throw Exception("Cannot create cursor: out of memory!");

	cursor = SDL_CreateColorCursor(surface, hotx, hoty);
	// Freed before the null check, so the throw below does not leak the surface.
	SDL_FreeSurface(surface);

	if (cursor == nullptr)
		throw Exception("Cannot create cursor: %s", SDL_GetError());
}

Cursor::Cursor(SystemCursor cursortype)
	: type(CURSORTYPE_SYSTEM)
	, systemType(cursortype)
{
	SDL_SystemCursor sdlcursor;
	if (!getConstant(cursortype, sdlcursor))
		throw Exception("Cannot create system cursor: invalid type.");

	cursor = SDL_CreateSystemCursor(sdlcursor);
	if (cursor == nullptr)
		throw Exception("Cannot create system cursor: %s", SDL_GetError());
}

Cursor::~Cursor()
{
	// This body runs before the video member is destroyed, so SDL's video share is still held
	// here.
	if (cursor != nullptr)
		SDL_FreeCursor(cursor);
}

void *Cursor::getHandle() const
{
	return cursor;
}

Cursor::CursorType Cursor::getType() const
{
	return type;
}

Cursor::SystemCursor Cursor::getSystemType() const
{
	return systemType;
}

// Our values are SDL's, arrow 0 to hand 11.
bool Cursor::getConstant(SystemCursor in, SDL_SystemCursor &out)
{
	// As unsigned, a negative value becomes huge, so one comparison rejects both ends of the
	// range.
	if ((unsigned) in >= CURSOR_MAX_ENUM)
		return false;
	out = (SDL_SystemCursor) in;
	return true;
}

bool Cursor::getConstant(SDL_SystemCursor in, SystemCursor &out)
{
	if ((unsigned) in >= CURSOR_MAX_ENUM)
		return false;
	out = (SystemCursor) in;
	return true;
}

} // sdl
} // mouse
} // dido
