#include "interruptions.h"
#include "Audio.h"
#include "common/RecursiveMutex.h"
#include "common/StrongRef.h"
#include "avfoundation/audiosession.h"
#include "foundation/log.h"
#include "foundation/notifications.h"
#include "uikit/application.h"

#include <cstdlib>

namespace dido
{
namespace audio
{

namespace
{

using namespace dido::notifications;

// The live audio module, held for the length of a call so that it can't be
// destroyed under the call by another thread.
StrongRef<Audio> liveAudio()
{
	return adopt(static_cast<Audio *>(Module::retainInstance(Module::MODULE_AUDIO)));
}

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
		thread::Lock lock(mutex);

		StrongRef<Audio> audio = liveAudio();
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
		thread::Lock lock(mutex);

		StrongRef<Audio> audio = liveAudio();
		if (!audio)
		{
			NSLog("ERROR:could not get dido audio module");
			return;
		}
		audio->resumeContext();
	}

private:
	DidoAudioInterruptionListener() {}

	thread::RecursiveMutex mutex;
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


} // audio
} // dido
