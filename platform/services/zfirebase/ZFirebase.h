#pragma once

// The analytics family's shared state and set-up: one initialisation that
// configures the app core and sends the crash reports earlier runs left,
// the family's service parameters, analytics events, crash reports, and
// remote configuration (requests of type 401), push messaging and dynamic
// links, over the clients in this folder (AppCore.h, Analytics.h,
// CrashReporter.h, RemoteConfig.h, Messaging.h, DynamicLinks.h). It is the
// delegate of the push-messaging client and of the notification centre.

#include "Messaging.h"

#include <map>
#include <mutex>
#include <string>

namespace dido
{
namespace platform
{

class RemoteConfig;

class ZFirebase : public MessagingDelegate
{
public:
	static ZFirebase &shared();

	void initialize();
	void setServiceParam(const std::string &key, const std::string &value);
	bool hasServiceParam(const std::string &key);

	void setCrashCollection(bool enabled);
	void logAnalyticsEvent(const std::string &name, const char *key, const std::string &value);
	[[noreturn]] void logAndCrash(const std::string &msg);

	void initRemoteConfig();
	int createSyncRemoteConfig();
	// False when the remote-config client is not set up.
	bool getRemoteConfigKeys(std::string &out);
	bool getRemoteConfigString(const std::string &key, std::string &out);

	void initMessaging();
	// False when the client's last report carried no token.
	bool getMessagingToken(std::string &out);
	bool checkDynamicLink(const std::string &url);
	std::string getDeepLink();

	void didReceiveRegistrationToken(const std::string *token) override;
	void didFailToRegisterForRemoteNotifications(const std::string &error) override;
	void willPresentNotification(const NotificationPayload &payload, std::function<void(int options)> completion) override;
	void didReceiveNotificationResponse(const NotificationPayload &payload, std::function<void()> completion) override;
	void didReceiveRemoteNotification(const NotificationPayload &payload) override;
	void didReceiveRemoteNotification(const NotificationPayload &payload, std::function<void(int result)> completion) override;

private:
	ZFirebase() {}

	RemoteConfig *getRemoteConfig();

	// Held through the one-time initialisation, so a second caller waits for it.
	std::mutex initMutex;
	bool inited = false;

	// Guards dParams, remoteConfig, the messaging token and the last link.
	std::mutex mutex;
	std::map<std::string, std::string> dParams;
	RemoteConfig *remoteConfig = nullptr;
	std::string messagingToken;
	bool hasMessagingToken = true; // the empty text until a token arrives
	std::string lastDynamicLink;
};

} // platform
} // dido
