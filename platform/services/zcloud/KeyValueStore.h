#pragma once

// The user's cloud key-value store (the ubiquitous store) and the account
// identity it needs. The store reports changes made elsewhere with the
// notification NSUbiquitousKeyValueStoreDidChangeExternallyNotification,
// whose user info lists the changed keys (one per line) under
// NSUbiquitousKeyValueStoreChangedKeysKey.
// Back end: linux/ (a property list under the app home, written on
// synchronize; the answers' icloud = {account = false} and {store = false}
// take the account or the store away, and synchronize = {true, false, ...}
// scripts each call's outcome; outside changes come as "icloud_change" events).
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

	// Writes local changes out and takes in others; false when that failed
	// (changes not written stay pending for the next call).
	virtual bool synchronize() = 0;
	virtual void setString(const std::string &key, const std::string &value) = 0;
	virtual void removeObject(const std::string &key) = 0;
	virtual bool stringForKey(const std::string &key, std::string &out) = 0;
	virtual bool objectForKey(const std::string &key, PlistValue &out) = 0;
	virtual std::vector<std::string> keys() = 0;
};

} // platform
} // dido
