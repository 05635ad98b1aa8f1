#pragma once

// The window module: the engine's single window and the GL context that all
// drawing uses, display queries, pixel/window unit conversion and message
// boxes. Back end: sdl/ (SDL2 with an OpenGL ES or OpenGL context). Depends on
// the image module's ImageData (icon) and reaches the graphics module only as
// a Renderer (common/Renderer.h), when it is loaded.

#include "common/Module.h"
#include "common/StringMap.h"
#include "common/StrongRef.h"
#include "modules/image/ImageData.h"

#include <string>
#include <vector>

namespace dido
{
namespace window
{

struct WindowSettings;

class Window : public Module
{
public:
	// The one creation point: the first of the module's back ends that starts.
	static Window *create();

	// Whether a context just made is at least the version asked for, with
	// the version text it reports: asked of the GL back end, which alone
	// calls GL. Until the back end sets it any context serves.
	typedef void *(*ProcLoader)(const char *name);
	typedef bool (*ContextCheck)(ProcLoader load, bool gles, int major, int minor, std::string &version);
	static ContextCheck contextCheck;

	enum Setting
	{
		SETTING_FULLSCREEN,
		SETTING_FULLSCREEN_TYPE,
		SETTING_VSYNC,
		SETTING_MSAA,
		SETTING_RESIZABLE,
		SETTING_MIN_WIDTH,
		SETTING_MIN_HEIGHT,
		SETTING_BORDERLESS,
		SETTING_CENTERED,
		SETTING_DISPLAY,
		SETTING_HIGHDPI,
		SETTING_REFRESHRATE,
		SETTING_X,
		SETTING_Y,
		SETTING_MAX_ENUM
	};

	enum FullscreenType
	{
		FULLSCREEN_EXCLUSIVE,
		FULLSCREEN_DESKTOP,
		FULLSCREEN_MAX_ENUM
	};

	enum MessageBoxType
	{
		MESSAGEBOX_ERROR,
		MESSAGEBOX_WARNING,
		MESSAGEBOX_INFO,
		MESSAGEBOX_MAX_ENUM
	};

	struct WindowSize
	{
		int width;
		int height;
	};

	struct MessageBoxData
	{
		MessageBoxType type;
		std::string title;
		std::string message;
		std::vector<std::string> buttons;
		int enterButtonIndex;
		int escapeButtonIndex;
		bool attachToWindow;
	};

	virtual ~Window();

	ModuleType getModuleType() const override { return MODULE_WINDOW; }

	virtual bool setWindow(int width = 800, int height = 600, WindowSettings *settings = nullptr) = 0;
	virtual void getWindow(int &width, int &height, WindowSettings &settings) = 0;
	virtual void close() = 0;

	virtual bool setFullscreen(bool fullscreen, FullscreenType fstype) = 0;
	virtual bool setFullscreen(bool fullscreen) = 0;

	virtual bool onSizeChanged(int width, int height) = 0;

	virtual int getDisplayCount() const = 0;
	virtual const char *getDisplayName(int displayindex) const = 0;
	virtual std::vector<WindowSize> getFullscreenSizes(int displayindex) const = 0;
	virtual void getDesktopDimensions(int displayindex, int &width, int &height) const = 0;

	virtual void setPosition(int x, int y, int displayindex) = 0;
	virtual void getPosition(int &x, int &y, int &displayindex) = 0;

	virtual bool isOpen() const = 0;

	virtual void setWindowTitle(const std::string &title) = 0;
	virtual const std::string &getWindowTitle() const = 0;

	virtual bool setIcon(image::ImageData *imgd) = 0;
	virtual image::ImageData *getIcon() = 0;

	virtual void setDisplaySleepEnabled(bool enable) = 0;
	virtual bool isDisplaySleepEnabled() const = 0;

	virtual void minimize() = 0;
	virtual void maximize() = 0;
	virtual bool isMaximized() const = 0;

	virtual void swapBuffers() {}

	virtual bool hasFocus() const = 0;
	virtual bool hasMouseFocus() const = 0;
	virtual bool isVisible() const = 0;

	virtual void setMouseGrab(bool grab) = 0;
	virtual bool isMouseGrabbed() const = 0;

	virtual void getPixelDimensions(int &w, int &h) const = 0;
	virtual void windowToPixelCoords(double *x, double *y) const = 0;
	virtual void pixelToWindowCoords(double *x, double *y) const = 0;

	virtual double getPixelScale() const = 0;
	virtual double toPixels(double x) const = 0;
	virtual void toPixels(double wx, double wy, double &px, double &py) const = 0;
	virtual double fromPixels(double x) const = 0;
	virtual void fromPixels(double px, double py, double &wx, double &wy) const = 0;

	virtual const void *getHandle() const = 0;

	virtual bool showMessageBox(const std::string &title, const std::string &message, MessageBoxType type, bool attachtowindow) = 0;
	virtual int showMessageBox(const MessageBoxData &data) = 0;

	virtual void requestAttention(bool continuous) = 0;

	static bool getConstant(const char *in, Setting &out);
	static bool getConstant(Setting in, const char *&out);
	static bool getConstant(const char *in, FullscreenType &out);
	static bool getConstant(FullscreenType in, const char *&out);
	static bool getConstant(const char *in, MessageBoxType &out);
	static bool getConstant(MessageBoxType in, const char *&out);

private:
	static StringMap<Setting, SETTING_MAX_ENUM>::Entry settingEntries[];
	static StringMap<Setting, SETTING_MAX_ENUM> settings;
	static StringMap<FullscreenType, FULLSCREEN_MAX_ENUM>::Entry fullscreenTypeEntries[];
	static StringMap<FullscreenType, FULLSCREEN_MAX_ENUM> fullscreenTypes;
	static StringMap<MessageBoxType, MESSAGEBOX_MAX_ENUM>::Entry messageBoxTypeEntries[];
	static StringMap<MessageBoxType, MESSAGEBOX_MAX_ENUM> messageBoxTypes;
};

struct WindowSettings
{
	bool fullscreen = false;
	Window::FullscreenType fstype = Window::FULLSCREEN_DESKTOP;
	bool vsync = true;
	int msaa = 0;
	bool resizable = false;
	int minwidth = 1;
	int minheight = 1;
	bool borderless = false;
	bool centered = true;
	int display = 0;
	bool highdpi = false;
	double refreshrate = 0.0;
	bool useposition = false;
	int x = 0;
	int y = 0;
};

} // window
} // dido
