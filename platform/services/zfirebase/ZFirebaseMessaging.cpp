#include "ZFirebase.h"
#include "DynamicLinks.h"
#include "Messaging.h"
#include "services/dido_services.h"
#include "services/runtime/Log.h"
#include "services/runtime/Service.h"
#include "services/runtime/Url.h"
#include "config.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace dido
{
namespace platform
{

namespace
{

// The log shows this much of a token (and never more than half of it):
// enough to tell tokens apart, too little to use one.
const size_t TOKEN_SHOWN = 6;

// What a URL may be made of: the URL syntax's characters, with "%" only as
// the start of an escape, and a scheme. Anything else is no URL.
bool isURLText(const std::string &text)
{
	static const char *const allowed = "-._~:/?#[]@!$&'()*+,;=";
	for (size_t i = 0; i < text.size(); i++)
	{
		unsigned char c = (unsigned char) text[i];
		if (c == '%')
		{
			if (i + 2 >= text.size() || !isxdigit((unsigned char) text[i + 1]) || !isxdigit((unsigned char) text[i + 2]))
				return false;
			i += 2;
		}
		else if (c >= 0x80 || c == '\0' || !(isalnum(c) || strchr(allowed, c) != nullptr))
			return false;
	}
	return !Url::parse(text).scheme.empty();
}

} // anonymous

void ZFirebase::initMessaging()
{
	initialize();

	// Every call does the set-up again; only the one-time initialisation runs once.
	Messaging &messaging = Messaging::shared();
	messaging.setAutoInitEnabled(true);
	messaging.setDelegate(this);
	messaging.setApplicationDelegate(this);
	if (messaging.userNotificationsAvailable())
	{
		messaging.setNotificationCenterDelegate(this);
		messaging.requestAuthorization(NOTIFICATION_BADGE | NOTIFICATION_SOUND | NOTIFICATION_ALERT,
			[](bool, const std::string &) {});
	}
	else
		messaging.registerUserNotificationSettings(NOTIFICATION_BADGE | NOTIFICATION_SOUND | NOTIFICATION_ALERT);
	messaging.registerForRemoteNotifications();
}

bool ZFirebase::getMessagingToken(std::string &out)
{
	std::lock_guard<std::mutex> lock(mutex);
	out = messagingToken;
	return hasMessagingToken;
}

bool ZFirebase::checkDynamicLink(const std::string &url)
{
	if (!isURLText(url))
		return false;
	DynamicLinks::Link link;
	if (!DynamicLinks::shared().dynamicLinkFromCustomSchemeURL(url, link) || !link.hasURL)
		return false;
	std::lock_guard<std::mutex> lock(mutex);
	lastDynamicLink = link.url;
	return true;
}

std::string ZFirebase::getDeepLink()
{
	std::lock_guard<std::mutex> lock(mutex);
	return lastDynamicLink;
}

void ZFirebase::didReceiveRegistrationToken(const std::string *token)
{
	// The token addresses this device: the log gets its start and length only.
	if (token != nullptr)
		zlogPlain("Messaging registration token: %s... (%zu chars)",
			token->substr(0, std::min(TOKEN_SHOWN, token->size() / 2)).c_str(), token->size());
	else
		zlogPlain("Messaging registration token: none");
	std::lock_guard<std::mutex> lock(mutex);
	hasMessagingToken = token != nullptr;
	messagingToken = token != nullptr ? *token : "";
}

void ZFirebase::didFailToRegisterForRemoteNotifications(const std::string &error)
{
	zlogPlain("Unable to register for remote notifications: %s", error.c_str());
}

void ZFirebase::willPresentNotification(const NotificationPayload &, std::function<void(int)> completion)
{
	// Shown while the game runs, without a sound.
	completion(NOTIFICATION_BADGE | NOTIFICATION_ALERT);
}

void ZFirebase::didReceiveNotificationResponse(const NotificationPayload &payload, std::function<void()> completion)
{
	auto it = payload.find(Messaging::MESSAGE_ID_KEY);
	if (it != payload.end())
		zlogPlain("Message ID: %s", it->second.c_str());
	completion();
}

void ZFirebase::didReceiveRemoteNotification(const NotificationPayload &)
{
}

void ZFirebase::didReceiveRemoteNotification(const NotificationPayload &, std::function<void(int)> completion)
{
	completion(BACKGROUND_FETCH_NEW_DATA);
}

} // platform
} // dido

using namespace dido::platform;

DIDO_EXPORT bool zfb_m_init_service(void)
{
	return exported("zfb_m_init_service", true, []() {
		ZFirebase::shared().initMessaging();
		return true;
	});
}

DIDO_EXPORT const char *zfb_m_get_messaging_token(void)
{
	static thread_local ReturnedText token;
	return exported("zfb_m_get_messaging_token", (const char *) nullptr, []() -> const char * {
		std::string out;
		return ZFirebase::shared().getMessagingToken(out) ? token.set(out) : nullptr;
	});
}

DIDO_EXPORT bool zfb_dl_init_service(void)
{
	return exported("zfb_dl_init_service", true, []() {
		ZFirebase::shared().initialize();
		return true;
	});
}

DIDO_EXPORT bool zfb_dl_check_link(const char *url)
{
	return exported("zfb_dl_check_link", false, [url]() { return url != nullptr && ZFirebase::shared().checkDynamicLink(url); });
}

DIDO_EXPORT const char *zfb_dl_get_deep_link(void)
{
	static thread_local ReturnedText link;
	return exported("zfb_dl_get_deep_link", "", []() { return link.set(ZFirebase::shared().getDeepLink()); });
}
