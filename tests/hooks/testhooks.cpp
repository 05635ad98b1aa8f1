/*
 * Posts the audio session and application notifications to the default NotificationCenter, where
 * the code under test listens. The interruption carries its type as decimal text in the user info;
 * the other two carry nothing.
 */
#include "testhooks.h"
#include "foundation/notifications.h"
#include "avfoundation/audiosession.h"
#include "uikit/application.h"

#include <string>

namespace dido
{
namespace ios
{
namespace test
{

using namespace dido::notifications;

void postAudioInterruption(unsigned int type)
{
	UserInfo info;
	info[AVAudioSessionInterruptionTypeKey] = std::to_string(type);
	NotificationCenter::defaultCenter().post(AVAudioSessionInterruptionNotification, info);
}

void postApplicationBecameActive()
{
	NotificationCenter::defaultCenter().post(UIApplicationDidBecomeActiveNotification);
}

void postApplicationWillEnterForeground()
{
	NotificationCenter::defaultCenter().post(UIApplicationWillEnterForegroundNotification);
}

} // test
} // ios
} // dido
