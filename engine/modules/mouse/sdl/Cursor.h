#pragma once

#include "modules/mouse/Cursor.h"

#include <SDL.h>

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
	// A share of SDL's video subsystem, taken when it runs: the handle dies
	// with it, and the window module may let go of its own share first.
	class VideoShare
	{
	public:
		VideoShare() : held(SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
		~VideoShare()
		{
			if (held)
				SDL_QuitSubSystem(SDL_INIT_VIDEO);
		}
		VideoShare(const VideoShare &) = delete;
		VideoShare &operator=(const VideoShare &) = delete;

	private:
		bool held;
	};

	VideoShare video;
	SDL_Cursor *cursor = nullptr;
	CursorType type;
	SystemCursor systemType;
};

} // sdl
} // mouse
} // dido
