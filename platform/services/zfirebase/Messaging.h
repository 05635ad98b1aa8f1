#pragma once

// Push messaging as the analytics family's messaging service uses it: the
// push-messaging client (its registration token), and what it needs of the
// device: permission for notifications, the application's registration for
// remote notifications, and the notification callbacks (a notification shown
// while the game runs, a notification the user tapped, a remote notification
// delivered to the app). Every callback comes later, on a queue, never on the
// caller's stack.
// Back end: linux/ (a token per install kept in the app home; permission,
// failures and token changes from the answers' messaging table; notifications
// from outside events).

#include <functional>
#include <map>
#include <string>

namespace dido
{
namespace platform
{

// A notification's payload, its keys and texts.
typedef std::map<std::string, std::string> NotificationPayload;

// Notification option and type bits.
enum
{
	NOTIFICATION_BADGE = 1,
	NOTIFICATION_SOUND = 2,
	NOTIFICATION_ALERT = 4
};

// The background-fetch result "new data".
const int BACKGROUND_FETCH_NEW_DATA = 0;

// What the service answers, for the push-messaging client, the
// user-notification centre and the application.
class MessagingDelegate
{
public:
	virtual ~MessagingDelegate() {}

	// A new registration token; null when the client's report carried none.
	virtual void didReceiveRegistrationToken(const std::string *token) = 0;
	virtual void didFailToRegisterForRemoteNotifications(const std::string &error) = 0;
	// completion takes the presentation options.
	virtual void willPresentNotification(const NotificationPayload &payload, std::function<void(int options)> completion) = 0;
	virtual void didReceiveNotificationResponse(const NotificationPayload &payload, std::function<void()> completion) = 0;
	virtual void didReceiveRemoteNotification(const NotificationPayload &payload) = 0;
	// completion takes the background-fetch result.
	virtual void didReceiveRemoteNotification(const NotificationPayload &payload, std::function<void(int result)> completion) = 0;
};

class Messaging
{
public:
	// The payload key under which the client puts its message id.
	static const char *const MESSAGE_ID_KEY;

	virtual ~Messaging() {}

	static Messaging &shared();

	// The push-messaging client.
	virtual void setAutoInitEnabled(bool enabled) = 0;
	virtual void setDelegate(MessagingDelegate *delegate) = 0;

	// The user-notification centre, present from system version 10.
	virtual bool userNotificationsAvailable() = 0;
	virtual void setNotificationCenterDelegate(MessagingDelegate *delegate) = 0;
	virtual void requestAuthorization(int options, std::function<void(bool granted, const std::string &error)> completion) = 0;

	// The application: notification settings (before the notification
	// centre), and the registration whose outcome reaches the application's
	// delegate and, on success, the push-messaging client.
	virtual void registerUserNotificationSettings(int types) = 0;
	virtual void setApplicationDelegate(MessagingDelegate *delegate) = 0;
	virtual void registerForRemoteNotifications() = 0;
};

} // platform
} // dido
