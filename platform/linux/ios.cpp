#include "ios.h"
#include "log.h"
#include "notifications.h"
#include "testhooks.h"
#include "modules/audio/Audio.h"

#include <cctype>
#include <cstdlib>
#include <limits.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace dido
{
namespace ios
{

namespace
{

std::string findHomeDirectory()
{
	// The application container: a setting, else a folder in the user's data folder.
	const char *home = getenv("DIDO_APP_HOME");
	if (home != nullptr && *home != '\0')
		return home;

	const char *data = getenv("XDG_DATA_HOME");
	if (data != nullptr && *data != '\0')
		return std::string(data) + "/dido-app";

	const char *user = getenv("HOME");
	return std::string(user != nullptr ? user : "/tmp") + "/.local/share/dido-app";
}

// Like the device's container, the home always exists.
void makeDirectories(const std::string &path)
{
	for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1))
	{
		mkdir(path.substr(0, slash).c_str(), 0755);
		if (slash == std::string::npos)
			break;
	}
}

} // anonymous

std::string getHomeDirectory()
{
	std::string home = findHomeDirectory();
	makeDirectories(home);
	return home;
}

std::string getAppdataDirectory()
{
	return getHomeDirectory() + "/Library/Application Support";
}

std::string getExecutablePath()
{
	char buffer[PATH_MAX];
	ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
	if (n <= 0)
		return "";
	buffer[n] = '\0';
	return buffer;
}

namespace
{

// Schemes an application on this system can open; game text never reaches a
// shell or another program, it is only logged.
std::set<std::string> allowedSchemes()
{
	const char *setting = getenv("DIDO_OPENURL_SCHEMES");
	std::string list = setting != nullptr ? setting : "http,https";

	std::set<std::string> schemes;
	std::string scheme;
	for (size_t i = 0; i <= list.size(); i++)
	{
		char c = i < list.size() ? list[i] : ',';
		if (c == ',')
		{
			if (!scheme.empty())
				schemes.insert(scheme);
			scheme.clear();
		}
		else if (!isspace((unsigned char) c))
			scheme += (char) tolower((unsigned char) c);
	}
	return schemes;
}

// The scheme of a URL (lower case), or "" when the text does not form a URL:
// a scheme is a letter followed by letters, digits, '+', '-' or '.', then ':';
// blanks and control characters never appear in a URL.
std::string urlScheme(const std::string &url)
{
	for (unsigned char c : url)
	{
		if (c <= 0x20 || c == 0x7F)
			return "";
	}

	size_t colon = url.find(':');
	if (colon == std::string::npos || colon == 0 || !isalpha((unsigned char) url[0]))
		return "";

	std::string scheme;
	for (size_t i = 0; i < colon; i++)
	{
		unsigned char c = url[i];
		if (!isalnum(c) && c != '+' && c != '-' && c != '.')
			return "";
		scheme += (char) tolower(c);
	}
	return scheme;
}

} // anonymous

bool openURL(const std::string &url)
{
	std::string scheme = urlScheme(url);
	if (scheme.empty() || allowedSchemes().count(scheme) == 0)
		return false;

	NSLog("openURL %s", url.c_str());
	return true;
}

void vibrate()
{
	// The system sound that vibrates the device.
	NSLog("vibrate %d", 4095);
}

namespace
{

const char *const CategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
const char *const CategoryPlayback = "AVAudioSessionCategoryPlayback";
const char *const CategoryAmbient = "AVAudioSessionCategoryAmbient";

// The shared audio session; it starts in the system's default category.
struct AudioSession
{
	std::mutex mutex;
	std::string category = CategorySoloAmbient;
	bool mixWithOthers = false;
};

AudioSession &audioSession()
{
	static AudioSession session;
	return session;
}

} // anonymous

bool setAudioSessionCategory(const std::string &name)
{
	std::string category = CategoryAmbient;
	bool mixWithOthers = true;

	if (name == CategorySoloAmbient || name == CategoryPlayback)
	{
		category = name;
		mixWithOthers = false;
	}

	AudioSession &session = audioSession();
	{
		std::lock_guard<std::mutex> lock(session.mutex);
		session.category = category;
		session.mixWithOthers = mixWithOthers;
	}

	NSLog("Audio Session category: %s%s", category.c_str(), mixWithOthers ? " (mix with others)" : "");
	return true;
}

namespace test
{

std::string getAudioSessionCategory()
{
	AudioSession &session = audioSession();
	std::lock_guard<std::mutex> lock(session.mutex);
	return session.category;
}

bool getAudioSessionMixesWithOthers()
{
	AudioSession &session = audioSession();
	std::lock_guard<std::mutex> lock(session.mutex);
	return session.mixWithOthers;
}

} // test

namespace
{

using namespace dido::notifications;

// The live audio module, held for the length of a call so that it can't be
// destroyed under the call by another thread.
class AudioRef
{
public:
	AudioRef() : module(Module::retainInstance(Module::MODULE_AUDIO)) {}
	~AudioRef()
	{
		if (module != nullptr)
			module->release();
	}

	AudioRef(const AudioRef &) = delete;
	AudioRef &operator=(const AudioRef &) = delete;

	explicit operator bool() const { return module != nullptr; }
	audio::Audio *operator->() const { return static_cast<audio::Audio *>(module); }

private:
	Module *module;
};

// Pauses the audio context while the audio session is interrupted and resumes
// it afterwards. One per process, never destroyed.
class DidoAudioInterruptionListener
{
public:
	static DidoAudioInterruptionListener *shared()
	{
		static DidoAudioInterruptionListener *listener = new DidoAudioInterruptionListener;
		return listener;
	}

	void audioSessionInterruption(const Notification &notification)
	{
		// Interruptions may come from the audio session's thread: one lock keeps
		// them and activations from calling the audio module at the same time.
		std::lock_guard<std::recursive_mutex> lock(mutex);

		AudioRef audio;
		if (!audio)
		{
			NSLog("DidoAudioInterruptionListener could not get dido audio module");
			return;
		}

		unsigned long type = InterruptionTypeEnded;
		auto it = notification.userInfo.find(AVAudioSessionInterruptionTypeKey);
		if (it != notification.userInfo.end())
			type = strtoul(it->second.c_str(), nullptr, 10);

		if (type == InterruptionTypeBegan)
			audio->pauseContext();
		else
			audio->resumeContext();
	}

	void applicationBecameActive(const Notification &notification)
	{
		std::lock_guard<std::recursive_mutex> lock(mutex);

		AudioRef audio;
		if (!audio)
		{
			NSLog("ERROR:could not get dido audio module");
			return;
		}
		audio->resumeContext();
	}

private:
	DidoAudioInterruptionListener() {}

	std::recursive_mutex mutex;
};

} // anonymous

void initAudioSessionInterruptionHandler()
{
	DidoAudioInterruptionListener *listener = DidoAudioInterruptionListener::shared();
	NotificationCenter &center = NotificationCenter::defaultCenter();

	center.addObserver(listener, AVAudioSessionInterruptionNotification,
		[listener](const Notification &n) { listener->audioSessionInterruption(n); });
	center.addObserver(listener, UIApplicationDidBecomeActiveNotification,
		[listener](const Notification &n) { listener->applicationBecameActive(n); });
	center.addObserver(listener, UIApplicationWillEnterForegroundNotification,
		[listener](const Notification &n) { listener->applicationBecameActive(n); });
}

void destroyAudioSessionInterruptionHandler()
{
	NotificationCenter::defaultCenter().removeObserver(DidoAudioInterruptionListener::shared());
}

} // ios
} // dido
