/*
 * Declares the window module's SDL backend: one object owns at most one SDL window with its GL
 * context, and keeps the title, sizes, settings and icon beside them. Public calls override the
 * generic window interface, so callers need not know about SDL. Window and context are made and
 * destroyed as a pair by private helpers, which take a requested GL version in one struct. The SDL
 * calls used for creation go through a static table of function pointers.
 */
#pragma once

#include "modules/window/Window.h"

#include <SDL.h>

namespace dido
{
namespace window
{
namespace sdl
{

class Window : public dido::window::Window
{
public:
	Window();
	virtual ~Window();

	const char *getName() const override;

	// Default arguments follow the static type of the call, so a call through the base class uses
	// the defaults declared there, not these.
	bool setWindow(int width = 800, int height = 600, WindowSettings *settings = nullptr) override;
	void getWindow(int &width, int &height, WindowSettings &settings) override;
	void close() override;

	bool setFullscreen(bool fullscreen, FullscreenType fstype) override;
	bool setFullscreen(bool fullscreen) override;

	bool onSizeChanged(int width, int height) override;

	int getDisplayCount() const override;
	const char *getDisplayName(int displayindex) const override;
	std::vector<WindowSize> getFullscreenSizes(int displayindex) const override;
	void getDesktopDimensions(int displayindex, int &width, int &height) const override;

	void setPosition(int x, int y, int displayindex) override;
	void getPosition(int &x, int &y, int &displayindex) override;

	bool isOpen() const override;

	void setWindowTitle(const std::string &title) override;
	const std::string &getWindowTitle() const override;

	bool setIcon(image::ImageData *imgd) override;
	image::ImageData *getIcon() override;

	void setDisplaySleepEnabled(bool enable) override;
	bool isDisplaySleepEnabled() const override;

	void minimize() override;
	void maximize() override;
	bool isMaximized() const override;

	void swapBuffers() override;

	bool hasFocus() const override;
	bool hasMouseFocus() const override;
	bool isVisible() const override;

	void setMouseGrab(bool grab) override;
	bool isMouseGrabbed() const override;

	void getPixelDimensions(int &w, int &h) const override;
	// These two have no separate outputs: the results replace the values behind x and y. The
	// toPixels and fromPixels pairs take their inputs by value instead.
	void windowToPixelCoords(double *x, double *y) const override;
	void pixelToWindowCoords(double *x, double *y) const override;

	double getPixelScale() const override;
	double toPixels(double x) const override;
	void toPixels(double wx, double wy, double &px, double &py) const override;
	double fromPixels(double x) const override;
	void fromPixels(double px, double py, double &wx, double &wy) const override;

	const void *getHandle() const override;

	bool showMessageBox(const std::string &title, const std::string &message, MessageBoxType type, bool attachtowindow) override;
	int showMessageBox(const MessageBoxData &data) override;

	void requestAttention(bool continuous) override;

	// The same request goes to setGLContextAttributes before creation and to checkGLVersion after
	// it, so what is asked for and what is checked cannot drift apart.
	struct ContextAttribs
	{
		int versionMajor;
		int versionMinor;
		bool gles;
		bool debug;
	};

	// What a creation attempt calls: SDL's functions, which tests replace to
	// script the failures this machine never has (no sRGB framebuffer, an old GL).
	struct Driver
	{
		// A replacement has to fail the way SDL does: null from createWindow, createContext or
		// getProcAddress, a negative number from setAttribute.
		SDL_Window *(*createWindow)(const char *title, int x, int y, int w, int h, Uint32 flags);
		SDL_GLContext (*createContext)(SDL_Window *window);
		void *(*getProcAddress)(const char *name);
		int (*setAttribute)(SDL_GLattr attr, int value);
	};
	// Static, so a replaced pointer affects every Window until it is put back.
	static Driver driver;

private:
	void setGLFramebufferAttributes(int msaa, bool sRGB);
	void setGLContextAttributes(const ContextAttribs &attribs);
	bool checkGLVersion(const ContextAttribs &attribs, std::string &outversion);
	bool createWindowAndContext(int x, int y, int w, int h, Uint32 windowflags, int msaa);
	void destroyWindowAndContext();
	void updateSettings(const WindowSettings &newsettings, bool updateGraphicsViewport);
	SDL_MessageBoxFlags convertMessageBoxType(MessageBoxType type) const;

	std::string title;

	int windowWidth = 800;
	int windowHeight = 600;
	// Kept apart from the window size because a high-DPI display can have more pixels than window
	// units; both start at 800 by 600, a scale of 1.
	int pixelWidth = 800;
	int pixelHeight = 600;

	WindowSettings settings;
	StrongRef<image::ImageData> icon;

	bool open = false;
	bool mouseGrabbed = false;

	SDL_Window *window = nullptr;
	SDL_GLContext context = nullptr;

	bool displayedWindowError = false;
	bool hasSDL203orEarlier = false;
	bool holdsGLLibrary = false;
};

} // sdl
} // window
} // dido
