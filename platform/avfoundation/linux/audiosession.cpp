/*
 * Keeps one audio session state for the whole process, a category name and a mixing flag, behind a
 * mutex. The setter derives both values from the requested name, stores them together under the
 * lock and logs them once it is released. The getters take the same lock and return copies.
 */
#include "avfoundation/audiosession.h"
#include "foundation/log.h"

#include <mutex>

namespace dido
{
namespace notifications
{

const char *const AVAudioSessionInterruptionNotification = "AVAudioSessionInterruptionNotification";
const char *const AVAudioSessionInterruptionTypeKey = "AVAudioSessionInterruptionTypeKey";

} // notifications

namespace ios
{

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

// Never destroyed: an audio module may be made on a Lua thread while the
// process exits.
AudioSession &audioSession()
{
	// A function-local static is built once even when several threads make the first call
	// together.
	static AudioSession *session = new AudioSession;
	return *session;
}

} // anonymous

bool setAudioSessionCategory(const std::string &name)
{
	// Ambient with mixing is the fallback: a name that equals neither constant below, the empty
	// string included, is stored as CategoryAmbient with true, and the call still succeeds.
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

} // ios
} // dido
