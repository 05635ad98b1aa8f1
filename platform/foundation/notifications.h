#pragma once

// Foundation's notification centre: observers register per notification
// name and are called, on the posting thread, for every post of that name.

#include <functional>
#include <map>
#include <string>

namespace dido
{
namespace notifications
{

// The names posted are declared by the framework that posts them.

typedef std::map<std::string, std::string> UserInfo;

struct Notification
{
	std::string name;
	UserInfo userInfo;
};

typedef std::function<void(const Notification &)> Callback;

// Thread-safe. Observers are called outside the centre's lock, so a callback
// may add or remove observers (itself included).
class NotificationCenter
{
public:
	static NotificationCenter &defaultCenter();

	// One callback per observer and name: adding again replaces it.
	void addObserver(const void *observer, const std::string &name, Callback callback);
	void removeObserver(const void *observer, const std::string &name);
	// Removes the observer from every notification.
	void removeObserver(const void *observer);

	void post(const std::string &name, const UserInfo &userInfo = UserInfo());

	// How many observers a name has.
	size_t countObservers(const std::string &name) const;
};

} // notifications
} // dido
