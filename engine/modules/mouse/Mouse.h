#pragma once

// The mouse module: pointer position and buttons, warping, visibility,
// grab, relative mode and cursors. Back end: sdl/. Depends on common, image
// (cursor pixels), and window when loaded (pixel conversion, grab).

#include "common/Module.h"
#include "Cursor.h"

#include <vector>

namespace dido
{
namespace image
{
class ImageData;
}

namespace mouse
{

class Mouse : public Module
{
public:
	static Mouse *create();

	virtual ~Mouse() {}

	ModuleType getModuleType() const override { return MODULE_MOUSE; }

	// A new cursor owned by the caller.
	virtual Cursor *newCursor(image::ImageData *data, int hotx, int hoty) = 0;
	// Cached: the caller gets no reference of its own.
	virtual Cursor *getSystemCursor(Cursor::SystemCursor type) = 0;

	virtual void setCursor(Cursor *cursor) = 0;
	virtual void setCursor() = 0;
	virtual Cursor *getCursor() const = 0;
	virtual bool hasCursor() const = 0;

	// Positions in pixels of the drawable.
	virtual double getX() const = 0;
	virtual double getY() const = 0;
	virtual void getPosition(double &x, double &y) const = 0;
	virtual void setX(double x) = 0;
	virtual void setY(double y) = 0;
	virtual void setPosition(double x, double y) = 0;

	virtual void setVisible(bool visible) = 0;
	// 1 left, 2 right, 3 middle, then SDL's extra buttons.
	virtual bool isDown(const std::vector<int> &buttons) const = 0;
	virtual bool isVisible() const = 0;
	virtual void setGrabbed(bool grab) = 0;
	virtual bool isGrabbed() const = 0;
	virtual bool setRelativeMode(bool relative) = 0;
	virtual bool getRelativeMode() const = 0;
};

} // mouse
} // dido
