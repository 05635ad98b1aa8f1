/*
 * The SDL back end of the mouse module. It stores only cursors: position, buttons, visibility and
 * relative mode are asked of SDL at each call, and grab is asked of the loaded window.
 */
#pragma once

#include "modules/mouse/Mouse.h"
#include "Cursor.h"

#include <map>

namespace dido
{
namespace mouse
{
namespace sdl
{

class Mouse : public dido::mouse::Mouse
{
public:
	Mouse() {}
	virtual ~Mouse();

	const char *getName() const override;

	dido::mouse::Cursor *newCursor(image::ImageData *data, int hotx, int hoty) override;
	dido::mouse::Cursor *getSystemCursor(Cursor::SystemCursor type) override;

	void setCursor(dido::mouse::Cursor *cursor) override;
	void setCursor() override;
	dido::mouse::Cursor *getCursor() const override;
	bool hasCursor() const override;

	double getX() const override;
	double getY() const override;
	void getPosition(double &x, double &y) const override;
	void setX(double x) override;
	void setY(double y) override;
	void setPosition(double x, double y) override;

	void setVisible(bool visible) override;
	bool isDown(const std::vector<int> &buttons) const override;
	bool isVisible() const override;
	void setGrabbed(bool grab) override;
	bool isGrabbed() const override;
	bool setRelativeMode(bool relative) override;
	bool getRelativeMode() const override;

private:
	// Retained while set; null until a cursor is set and again after setCursor() without an
	// argument.
	dido::mouse::Cursor *curCursor = nullptr;
	// Filled on demand by getSystemCursor, one entry per shape, each kept until the module is
	// destroyed.
	std::map<Cursor::SystemCursor, Cursor *> systemCursors;
};

} // sdl
} // mouse
} // dido
