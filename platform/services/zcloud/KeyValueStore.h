#pragma once

// The user's cloud key-value store (the ubiquitous store) and the account
// identity it needs. The store reports changes made elsewhere with the
// notification NSUbiquitousKeyValueStoreDidChangeExternallyNotification,
// whose user info lists the changed keys (one per line) under
// NSUbiquitousKeyValueStoreChangedKeysKey.
// Back end: linux/ (a property list under the app home, written on each
// change; the answers' icloud = {account = false} and {store = false} take
// the account or the store away, and synchronize = {true, false, ...} scripts
// whether each call reached the cloud; outside changes come as "icloud_change"
// events).
//
// Thread-safe; it takes only its own lock and never calls out while holding it.

#include "services/runtime/Plist.h"

#include <string>
#include <vector>

namespace dido
{
namespace platform
{

extern const char *const NSUbiquitousKeyValueStoreDidChangeExternallyNotification;
extern const char *const NSUbiquitousKeyValueStoreChangedKeysKey;

class KeyValueStore
{
public:
	virtual ~KeyValueStore() {}

	// Whether the device has an account that allows the store.
	static bool hasUbiquityIdentityToken();
	// The default store, or null when there is none.
	static KeyValueStore *defaultStore();

	// Exchanges changes with the cloud; false when that failed. Local changes
	// are kept either way and go out with a later call.
	virtual bool synchronize() = 0;
	// A change is kept on the device before these return; false when it could
	// not be (the store can't be written, or can't hold the value), and then
	// nothing changed.
	virtual bool setString(const std::string &key, const std::string &value) = 0;
	virtual bool removeObject(const std::string &key) = 0;
	virtual bool stringForKey(const std::string &key, std::string &out) = 0;
	virtual bool objectForKey(const std::string &key, PlistValue &out) = 0;
	virtual std::vector<std::string> keys() = 0;
};

} // platform
} // dido
