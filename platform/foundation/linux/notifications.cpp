/*
 * Delivers named notifications to callbacks inside the process. Adding, removing, counting and
 * posting share one registry, a map from name to observer list guarded by a mutex, and a name's
 * entry goes away with its last observer. Posting copies the callbacks under the lock, then runs
 * them in registration order after releasing it.
 */
#include "foundation/notifications.h"

#include <mutex>
#include <utility>
#include <vector>

namespace dido
{
namespace notifications
{

namespace
{

struct Observer
{
	const void *observer;
	Callback callback;
};

// Observers in the order they registered, per name.
struct Registry
{
	std::mutex mutex;
	std::map<std::string, std::vector<Observer>> observers;
};

// Never destroyed: notifications may be posted while static objects are torn down.
Registry &registry()
{
	static Registry *r = new Registry;
	return *r;
}

} // anonymous

NotificationCenter &NotificationCenter::defaultCenter()
{
	static NotificationCenter center;
	return center;
}

void NotificationCenter::addObserver(const void *observer, const std::string &name, Callback callback)
{
	Registry &r = registry();
	std::lock_guard<std::mutex> lock(r.mutex);

	std::vector<Observer> &list = r.observers[name];
	for (Observer &o : list)
	{
		if (o.observer == observer)
		{
			// Replacing in place keeps the observer's position in the calling order.
			o.callback = std::move(callback);
			return;
		}
	}
	list.push_back({observer, std::move(callback)});
}

void NotificationCenter::removeObserver(const void *observer, const std::string &name)
{
	Registry &r = registry();
	std::lock_guard<std::mutex> lock(r.mutex);

	auto it = r.observers.find(name);
	if (it == r.observers.end())
		return;

	std::vector<Observer> &list = it->second;
	for (auto o = list.begin(); o != list.end(); ++o)
	{
		if (o->observer == observer)
		{
			// The erase invalidates the iterator, so the loop must end here; addObserver keeps at
			// most one entry per observer, so no other can remain.
			list.erase(o);
			break;
		}
	}
	if (list.empty())
		r.observers.erase(it);
}

void NotificationCenter::removeObserver(const void *observer)
{
	Registry &r = registry();
	std::lock_guard<std::mutex> lock(r.mutex);

	// Neither loop advances in its header: erase already returns the next element, and a further
	// step would skip one.
	for (auto it = r.observers.begin(); it != r.observers.end();)
	{
		std::vector<Observer> &list = it->second;
		for (auto o = list.begin(); o != list.end();)
		{
			if (o->observer == observer)
				o = list.erase(o);
			else
				++o;
		}
		if (list.empty())
			it = r.observers.erase(it);
		else
			++it;
	}
}

void NotificationCenter::post(const std::string &name, const UserInfo &userInfo)
{
	// The mutex is not recursive, so a callback run under it would deadlock on registering or
	// removing. Because these are copies, an observer removed after this point is still called for
	// this post.
	std::vector<Callback> callbacks;
	{
		Registry &r = registry();
		std::lock_guard<std::mutex> lock(r.mutex);
		auto it = r.observers.find(name);
		if (it == r.observers.end())
			return;
		for (const Observer &o : it->second)
			callbacks.push_back(o.callback);
	}

	Notification notification = {name, userInfo};
	for (const Callback &callback : callbacks)
		callback(notification);
}

size_t NotificationCenter::countObservers(const std::string &name) const
{
	Registry &r = registry();
	std::lock_guard<std::mutex> lock(r.mutex);
	auto it = r.observers.find(name);
	// Looking up with find, not operator[], keeps a count from creating an empty entry.
	return it == r.observers.end() ? 0 : it->second.size();
}

} // notifications
} // dido
