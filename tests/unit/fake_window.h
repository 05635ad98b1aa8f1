/*
 * Gives tests a window whose unit size and pixel size are chosen freely, so that coordinate
 * scaling can be checked without a screen. Constructing it registers it as the live window module,
 * and conversions then work from the four sizes passed in. Requests to change the window are
 * refused or ignored, and queries return fixed answers. Size changes are recorded for the test to
 * read but leave the sizes as they were.
 */
#pragma once

#include "modules/window/Window.h"

// Stands in for the window module where a test needs a drawable that is not
// one pixel per unit (a high-density screen). Registered while it lives.
class FakeWindow : public dido::window::Window
{
public:
	// w and h are in window units, pw and ph in pixels. All four must be non-zero, since the
	// conversions divide by them.
	FakeWindow(int w, int h, int pw, int ph) : w(w), h(h), pw(pw), ph(ph) { dido::Module::registerInstance(this); }

	const char *getName() const override { return "dido.window.fake"; }

	bool setWindow(int, int, dido::window::WindowSettings *) override { return false; }
	void getWindow(int &width, int &height, dido::window::WindowSettings &) override { width = w; height = h; }
	void close() override {}
	bool setFullscreen(bool, FullscreenType) override { return false; }
	bool setFullscreen(bool) override { return false; }
	// Records the call and reports success without touching w and h, so the scale stays the same
	// for the rest of the test.
	bool onSizeChanged(int width, int height) override
	{
		sizeChanges.push_back({width, height});
		return true;
	}
	int getDisplayCount() const override { return 1; }
	const char *getDisplayName(int) const override { return "fake"; }
	std::vector<WindowSize> getFullscreenSizes(int) const override { return {}; }
	void getDesktopDimensions(int, int &width, int &height) const override { width = w; height = h; }
	void setPosition(int, int, int) override {}
	void getPosition(int &x, int &y, int &d) override { x = y = d = 0; }
	bool isOpen() const override { return true; }
	void setWindowTitle(const std::string &) override {}
	const std::string &getWindowTitle() const override { return title; }
	bool setIcon(dido::image::ImageData *) override { return false; }
	dido::image::ImageData *getIcon() override { return nullptr; }
	void setDisplaySleepEnabled(bool) override {}
	bool isDisplaySleepEnabled() const override { return false; }
	void minimize() override {}
	void maximize() override {}
	bool isMaximized() const override { return false; }
	bool hasFocus() const override { return true; }
	bool hasMouseFocus() const override { return true; }
	bool isVisible() const override { return true; }
	void setMouseGrab(bool) override {}
	bool isMouseGrabbed() const override { return false; }
	void getPixelDimensions(int &width, int &height) const override { width = pw; height = ph; }
	// Scales each axis by its own ratio and skips a null pointer, so one coordinate can be
	// converted alone. The cast keeps the fraction: 150 pixels over 100 units gives 1.5, where
	// integer division would give 1.
	void windowToPixelCoords(double *x, double *y) const override
	{
		if (x) *x *= (double) pw / w;
		if (y) *y *= (double) ph / h;
	}
	void pixelToWindowCoords(double *x, double *y) const override
	{
		if (x) *x *= (double) w / pw;
		if (y) *y *= (double) h / ph;
	}
	// Taken from the height alone. toPixels and fromPixels use it for both axes, so they agree
	// with windowToPixelCoords on x just when pw / w equals ph / h.
	double getPixelScale() const override { return (double) ph / h; }
	double toPixels(double x) const override { return x * getPixelScale(); }
	void toPixels(double wx, double wy, double &px, double &py) const override { px = toPixels(wx); py = toPixels(wy); }
	double fromPixels(double x) const override { return x / getPixelScale(); }
	void fromPixels(double px, double py, double &wx, double &wy) const override { wx = fromPixels(px); wy = fromPixels(py); }
	const void *getHandle() const override { return nullptr; }
	bool showMessageBox(const std::string &, const std::string &, MessageBoxType, bool) override { return false; }
	int showMessageBox(const MessageBoxData &) override { return -2; }
	void requestAttention(bool) override {}

	std::vector<std::pair<int, int>> sizeChanges;

private:
	int w, h, pw, ph;
	// Gives getWindowTitle something to return a reference to; setWindowTitle leaves it empty.
	std::string title;
};
