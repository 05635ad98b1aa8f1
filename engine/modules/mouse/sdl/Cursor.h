#pragma once

#include "modules/mouse/Cursor.h"

#include <SDL_mouse.h>

namespace dido
{
namespace image
{
class ImageData;
}

namespace mouse
{
namespace sdl
{

class Cursor : public dido::mouse::Cursor
{
public:
	// Throws when SDL refuses the pixels or the hot spot.
	Cursor(image::ImageData *data, int hotx, int hoty);
	// Throws for no such system cursor.
	explicit Cursor(SystemCursor cursortype);
	virtual ~Cursor();

	void *getHandle() const override;
	CursorType getType() const override;
	SystemCursor getSystemType() const override;

	static bool getConstant(SystemCursor in, SDL_SystemCursor &out);
	static bool getConstant(SDL_SystemCursor in, SystemCursor &out);

private:
	SDL_Cursor *cursor = nullptr;
	CursorType type;
	SystemCursor systemType;
};

} // sdl
} // mouse
} // dido
