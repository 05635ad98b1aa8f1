#include "uikit/appdelegate.h"
#include "services/runtime/Url.h"

#include <SDL.h>

#include <cstring>

namespace dido
{
namespace platform
{

namespace
{

// SDL's own delegate on the device: a URL opened in the app arrives as a
// dropped file (a file URL as its path), which the event module turns into
// "filedropped" or "directorydropped".
class EngineAppDelegate : public AppDelegate
{
public:
	const char *delegateName() const override { return "engine"; }

	bool openURL(const std::string &url) override
	{
		Url u = Url::parse(url);
		std::string path = u.scheme == "file" ? percentDecode(u.path) : url;
		// A NUL would cut the name the game is handed into another one.
		if (path.find('\0') != std::string::npos)
			return false;

		SDL_Event event;
		memset(&event, 0, sizeof(event));
		event.type = SDL_DROPFILE;
		event.drop.file = SDL_strdup(path.c_str());
		// Fails while SDL's events are not running: nothing is then waiting for it.
		if (SDL_PushEvent(&event) <= 0)
		{
			SDL_free(event.drop.file);
			return false;
		}
		return true;
	}
};

} // anonymous

AppDelegate &engineAppDelegate()
{
	static EngineAppDelegate *d = new EngineAppDelegate;
	return *d;
}

} // platform
} // dido
