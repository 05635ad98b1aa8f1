/*
 * Plays the device and the push service for the messaging client: it hands out a token, answers
 * the permission question and delivers scripted notifications to delegates. Requests from the game
 * and outside events both end in tasks on a queue, which look up the delegate when they run and
 * call it with the mutex released. Token reports and registration failures arrive on the global
 * queue, notifications on the main queue. The permission answer and the generated token share one
 * property list, rewritten whenever either is first made. A delegate has to be set before the task
 * runs, or the call is dropped.
 */
#include "services/zfirebase/Messaging.h"
#include "services/runtime/Answers.h"
#include "services/runtime/Dispatch.h"
#include "services/runtime/Events.h"
#include "services/runtime/Journal.h"
#include "services/runtime/Plist.h"
#include "services/runtime/Stores.h"
#include "services/skw/StoreReview.h"

#include <cstdio>
#include <mutex>
#include <random>

namespace dido
{
namespace platform
{

const char *const Messaging::MESSAGE_ID_KEY = "gcm.message_id";

namespace
{

// Flattens the event's payload table into text pairs, since the delegates take texts only; an
// event without a payload gives an empty one.
NotificationPayload payloadOf(const Answer &event)
{
	NotificationPayload payload;
	for (const auto &field : event["payload"].fields)
		payload[field.first] = field.second.str();
	return payload;
}

// The device and the push service on this machine. The answers' messaging
// table scripts them: token = "..." (the client's token; false: a report
// without one; by default a token made once per install and kept in the app
// home), token_delay_ms (30 by default), register_error = "..." (the
// registration fails), permission = false (the user refuses notifications;
// asked once, the answer is kept). Outside events: {type = "messaging_token",
// token = ...} (the client refreshes its token), {type = "notification",
// payload = {...}} (arrives while the game runs), {type =
// "notification_response", payload = {...}} (the user tapped it), {type =
// "remote_notification", payload = {...}, fetch = true}.
class LocalMessaging : public Messaging
{
public:
	LocalMessaging() : path(appHomePath("Library/Preferences/messaging.plist"))
	{
		if (readPlistFile(path, state) && state.kind == PlistValue::KIND_DICTIONARY)
			return;
		// Covers both a failed read and a file whose top level is something else, so later code
		// can index entries freely.
		state = PlistValue::dictionary();
	}

	void setAutoInitEnabled(bool enabled) override
	{
		journal(std::string("messaging.autoInitEnabled=") + (enabled ? "1" : "0"));
		std::lock_guard<std::mutex> lock(mutex);
		autoInit = enabled;
	}

	void setDelegate(MessagingDelegate *delegate) override
	{
		journal("messaging.delegate");
		std::lock_guard<std::mutex> lock(mutex);
		messagingDelegate = delegate;
	}

	bool userNotificationsAvailable() override { return systemVersionAtLeast(answers()["os_version"].str("17.0"), 10, 0); }

	void setNotificationCenterDelegate(MessagingDelegate *delegate) override
	{
		journal("notifications.delegate");
		std::lock_guard<std::mutex> lock(mutex);
		centerDelegate = delegate;
	}

	void requestAuthorization(int options, std::function<void(bool, const std::string &)> completion) override
	{
		journal("notifications.requestAuthorization options=" + std::to_string(options));
		bool granted;
		{
			std::lock_guard<std::mutex> lock(mutex);
			// Indexing creates an empty entry on the first request, which is not a boolean, so the
			// question is asked then. Later requests, also in later runs, find the kept answer and
			// present nothing.
			PlistValue &answer = state.entries["permission"];
			if (answer.kind != PlistValue::KIND_BOOLEAN)
			{
				journal("ui.present notification permission");
				answer = PlistValue::boolean(settings()["permission"].flag(true));
				save();
			}
			granted = answer.b;
		}
		// The completion gets a copy of the answer after 5 ms, outside the lock, so it may call
		// back into this object.
		globalQueue().asyncAfter(0.005, [completion, granted]() { completion(granted, ""); });
	}

	void registerUserNotificationSettings(int types) override
	{
		journal("app.registerUserNotificationSettings types=" + std::to_string(types));
	}

	void setApplicationDelegate(MessagingDelegate *delegate) override
	{
		std::lock_guard<std::mutex> lock(mutex);
		appDelegate = delegate;
	}

	void registerForRemoteNotifications() override
	{
		journal("app.registerForRemoteNotifications");
		// Milliseconds become the seconds the queue expects: the default 30 gives 0.03.
		double delay = settings()["token_delay_ms"].num(30) / 1000.0;
		std::string error = settings()["register_error"].str();
		if (!error.empty())
		{
			globalQueue().asyncAfter(delay, [this, error]() {
				// A scripted registration error goes to the application delegate, while a token
				// goes to the messaging delegate through report().
				if (MessagingDelegate *d = delegateOf(appDelegate))
					d->didFailToRegisterForRemoteNotifications(error);
			});
			return;
		}
		// Registered: the client turns the device's address into its token.
		globalQueue().asyncAfter(delay, [this]() {
			// The token setting is read when the task runs, not when registration was asked for.
			// Only false means no token; a text is used as it is, and anything else, true
			// included, falls back to the install's own token.
			const Answer &scripted = settings()["token"];
			if (scripted.kind == Answer::KIND_BOOLEAN && !scripted.b)
				report(nullptr);
			else
			{
				std::string token = scripted.kind == Answer::KIND_STRING ? scripted.s : installToken();
				report(&token);
			}
		});
	}

	void refreshToken(const Answer &token)
	{
		std::string text = token.str();
		bool none = token.kind != Answer::KIND_STRING;
		// The task owns a copy of the text because the event is only borrowed. The pointer handed
		// to the delegate is good only during that call, so a delegate that needs the token later
		// must copy it.
		globalQueue().async([this, text, none]() { report(none ? nullptr : &text); });
	}

	void notify(const Answer &event)
	{
		// Everything needed is taken out of the event before queueing, as the reference may not
		// outlive this call.
		std::string type = event["type"].str();
		NotificationPayload payload = payloadOf(event);
		bool fetch = event["fetch"].flag();
		// The device calls these on the main queue.
		mainQueue().async([this, type, payload, fetch]() {
			if (type == "notification")
			{
				if (MessagingDelegate *d = delegateOf(centerDelegate))
					d->willPresentNotification(payload, [](int options) {
						journal("notifications.willPresent options=" + std::to_string(options));
					});
			}
			else if (type == "notification_response")
			{
				if (MessagingDelegate *d = delegateOf(centerDelegate))
					d->didReceiveNotificationResponse(payload, []() { journal("notifications.response completed"); });
			}
			else if (MessagingDelegate *d = delegateOf(appDelegate))
			{
				if (fetch)
					d->didReceiveRemoteNotification(payload, [](int result) {
						journal("app.backgroundFetch result=" + std::to_string(result));
					});
				else
				{
					d->didReceiveRemoteNotification(payload);
					journal("app.remoteNotification delivered");
				}
			}
		});
	}

private:
	static const Answer &settings() { return answers()["messaging"]; }

	// Takes the field by reference so that the pointer is read under the lock; passed by value, it
	// would be read before the lock is taken. The delegate is not owned and must stay alive while
	// tasks may still call it.
	MessagingDelegate *delegateOf(MessagingDelegate *const &field)
	{
		std::lock_guard<std::mutex> lock(mutex);
		return field;
	}

	// Passes a token, or null for none, to the messaging delegate. While auto-init is off the
	// report is only journaled, and it is not held back for later delivery. The journal never gets
	// the token's text.
	void report(const std::string *token)
	{
		MessagingDelegate *d;
		{
			std::lock_guard<std::mutex> lock(mutex);
			d = autoInit ? messagingDelegate : nullptr;
		}
		journal(token != nullptr ? "messaging.token" : "messaging.token none");
		if (d != nullptr)
			d->didReceiveRegistrationToken(token);
	}

	// Made once per install, as the push service hands one app on one device one token.
	std::string installToken()
	{
		std::lock_guard<std::mutex> lock(mutex);
		PlistValue &token = state.entries["token"];
		if (token.kind != PlistValue::KIND_STRING || token.text.empty())
		{
			std::random_device device;
			std::string text;
			char hex[3];
			// 32 random bytes become 64 hex digits. The mask keeps each value to two digits, which
			// with the terminator fill the three-byte buffer.
			for (int i = 0; i < 32; i++)
			{
				snprintf(hex, sizeof(hex), "%02x", (unsigned) (device() & 0xFF));
				text += hex;
			}
			token = PlistValue::string(text);
			save();
		}
		return token.text;
	}

	// Writes the whole state, so callers hold the mutex.
	void save() { writePlistFile(path, state); }

	const std::string path;
	std::mutex mutex;
	PlistValue state;
	bool autoInit = false;
	MessagingDelegate *messagingDelegate = nullptr;
	MessagingDelegate *centerDelegate = nullptr;
	MessagingDelegate *appDelegate = nullptr;
};

LocalMessaging &localMessaging()
{
	static LocalMessaging *messaging = new LocalMessaging;
	return *messaging;
}

// Registers the event handlers while the program's static objects are set up. The handlers reach
// the instance through localMessaging(), so it is built on first use and not here.
[[maybe_unused]] const bool eventsRegistered = []() {
	registerEventHandler("messaging_token", [](const Answer &event) { localMessaging().refreshToken(event["token"]); });
	for (const char *type : {"notification", "notification_response", "remote_notification"})
		registerEventHandler(type, [](const Answer &event) { localMessaging().notify(event); });
	return true;
}();

} // anonymous

// The same object the event handlers use, so delegates set through this interface are the ones
// that events reach.
Messaging &Messaging::shared()
{
	return localMessaging();
}

} // platform
} // dido
