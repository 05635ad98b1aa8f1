/*
 * Serves save slots to scripts from a memory cache and moves them to and from the cloud store in
 * the background. Each create call makes a request, queues the store work and returns the
 * request's id at once; the queued work later marks it done or sets its error. Reads come from the
 * cache alone, which is filled by a sync request or by a change notice, and the latter arrives
 * only after initialize has registered an observer. The cache and its update time share one mutex,
 * while the availability flag is merely reported: requests go by whether defaultStore returns a
 * store.
 */
#include "ZCloud.h"
#include "KeyValueStore.h"
#include "services/dido_services.h"
#include "services/runtime/Dispatch.h"
#include "services/runtime/Log.h"
#include "services/runtime/Plist.h"
#include "services/runtime/Service.h"
#include "services/zrequest/RequestExports.h"
#include "foundation/notifications.h"
#include "config.h"

#include <cstdlib>
#include <sys/time.h>

namespace dido
{
namespace platform
{

namespace
{

const int32_t REQUEST_SYNC = 301;
const int32_t REQUEST_WRITE = 302;
// Used both for a missing store and for a store that could not keep a change; the message tells
// the two apart.
const int32_t ERROR_NO_STORE = 9301;
const char *const NO_STORE = "could not get default store";
const char *const SYNC_FAILED = "error syncrhonizing store";
const char *const NOT_SAVED = "could not save store";
// NSDate's distant past, in seconds since 1970.
const double DISTANT_PAST = -62135769600.0;

const char *const INIT_SIGNATURE = "_Bool zcloud_initialize()";
const char *const PUSH_SIGNATURE = "int zcloud_create_request_push_slot(const char *, int, const char *, _Bool)_block_invoke";
const char *const DELETE_SIGNATURE = "int zcloud_create_request_delete_file(const char *)_block_invoke";
const char *const SYNC_SIGNATURE = "int zcloud_create_request_sync_slots(const char *, const char *)_block_invoke";

// Wall-clock seconds since 1970 with a fraction of microseconds, so it can step back when the
// system clock is set.
double now()
{
	struct timeval tv;
	gettimeofday(&tv, nullptr);
	return tv.tv_sec + tv.tv_usec / 1e6;
}

// For "a,,b" and ',', start goes 0, 2, 3, 5 and the result is "a", "b". Spaces stay part of a
// piece, so "a, b" gives " b" as its second key.
std::vector<std::string> split(const std::string &text, char separator)
{
	std::vector<std::string> pieces;
	size_t start = 0;
	// start may equal the size, after a trailing separator or for an empty text: find then gives
	// npos, no piece is added and start moves past the end.
	while (start <= text.size())
	{
		size_t end = text.find(separator, start);
		if (end == std::string::npos)
			end = text.size();
		// Empty pieces are skipped; the others are used exactly as written.
		if (end > start)
			pieces.push_back(text.substr(start, end - start));
		start = end + 1;
	}
	return pieces;
}

} // anonymous

ZCloud &ZCloud::shared()
{
	// Not deleted, so queued work and observers that hold this stay valid while the process exits.
	static ZCloud *instance = new ZCloud;
	return *instance;
}

bool ZCloud::initialize()
{
	if (!KeyValueStore::hasUbiquityIdentityToken())
	{
		zlog(INIT_SIGNATURE, "could not get iCloud ubiquity token. zcloud could not be initialized.");
		available = false;
		return false;
	}

	// Each call registers once more: every registration runs its own refresh.
	int token;
	{
		std::lock_guard<std::mutex> lock(mutex);
		// Gives each registration an observer identity of its own; the number is cast to a pointer
		// just to serve as that key.
		token = ++observers;
	}
	// Registered before the first synchronize, so a change reported during it is not missed. The
	// registration stays when the steps below fail.
	notifications::NotificationCenter::defaultCenter().addObserver(reinterpret_cast<const void *>((intptr_t) token),
		NSUbiquitousKeyValueStoreDidChangeExternallyNotification, [this](const notifications::Notification &n) {
			auto it = n.userInfo.find(NSUbiquitousKeyValueStoreChangedKeysKey);
			// Without a list of keys the refresh still runs over what the store holds.
			std::vector<std::string> changed = it != n.userInfo.end() ? split(it->second, '\n') : std::vector<std::string>();
			// The store work is queued, so the thread that posts the notice does not wait for it
			// or for the cache lock.
			globalQueue().async([this, changed]() { storeDidChange(changed); });
		});

	KeyValueStore *store = KeyValueStore::defaultStore();
	if (store == nullptr || !store->synchronize())
	{
		zlog(INIT_SIGNATURE, "%s", SYNC_FAILED);
		available = false;
		return false;
	}

	store->setString(std::to_string(random()), "random");
	store->synchronize();

	available = true;
	std::lock_guard<std::mutex> lock(mutex);
	hasLastUpdate = true;
	// Marks a store that is ready but not refreshed since: getLastSync gives -62135769600 now,
	// against 0 before any initialize or refresh. Slots cached earlier stay.
	lastUpdate = DISTANT_PAST;
	return true;
}

// A slot that is not cached and one cached as empty text both give "".
std::string ZCloud::getCachedFile(const std::string &key)
{
	std::lock_guard<std::mutex> lock(mutex);
	auto it = dSlots.find(key);
	return it == dSlots.end() ? "" : it->second;
}

double ZCloud::getLastSync()
{
	std::lock_guard<std::mutex> lock(mutex);
	return hasLastUpdate ? lastUpdate : 0;
}

// Advances the update time for a removal as well as for a new text. value is copied, so it may
// point to a caller's local; null drops the entry.
void ZCloud::refreshKeyLocked(const std::string &key, const std::string *value)
{
	hasLastUpdate = true;
	lastUpdate = now();
	if (value != nullptr)
		dSlots[key] = *value;
	else
		dSlots.erase(key);
}

// Leaves the cache as it is: getCachedFile gives the new text after a sync request for the key or
// a change notice.
int ZCloud::createPushSlot(const std::string &key, const std::string &value)
{
	std::shared_ptr<ZRequest> request = ZRequestManager::shared().createRequestWithType(REQUEST_WRITE);
	if (!request)
		return -1;
	globalQueue().async([request, key, value]() {
		KeyValueStore *store = KeyValueStore::defaultStore();
		if (store == nullptr)
		{
			zlog(PUSH_SIGNATURE, "%s", NO_STORE);
			request->setErrorCode(ERROR_NO_STORE, NO_STORE);
			return;
		}
		// Done only once the store keeps the value; then also when the cloud
		// was not reached, as the value goes out with a later synchronize.
		if (!store->setString(key, value))
		{
			zlog(PUSH_SIGNATURE, "%s", NOT_SAVED);
			request->setErrorCode(ERROR_NO_STORE, NOT_SAVED);
			return;
		}
		// A failed exchange is logged but is no error for the request.
		if (!store->synchronize())
			zlog(PUSH_SIGNATURE, "%s", SYNC_FAILED);
		request->decPending();
	});
	return request->getId();
}

int ZCloud::createDeleteFile(const std::string &key)
{
	std::shared_ptr<ZRequest> request = ZRequestManager::shared().createRequestWithType(REQUEST_WRITE);
	if (!request)
		return -1;
	globalQueue().async([this, request, key]() {
		KeyValueStore *store = KeyValueStore::defaultStore();
		if (store == nullptr)
		{
			zlog(DELETE_SIGNATURE, "%s", NO_STORE);
			request->setErrorCode(ERROR_NO_STORE, NO_STORE);
			return;
		}
		// On failure the cached text stays too, so cache and store still agree on the slot.
		if (!store->removeObject(key))
		{
			zlog(DELETE_SIGNATURE, "%s", NOT_SAVED);
			request->setErrorCode(ERROR_NO_STORE, NOT_SAVED);
			return;
		}
		if (!store->synchronize())
			zlog(DELETE_SIGNATURE, "%s", SYNC_FAILED);
		{
			// The lock is taken after the store calls and released before the request is marked
			// done, so a script that sees it done no longer reads the deleted text.
			std::lock_guard<std::mutex> lock(mutex);
			dSlots.erase(key);
		}
		request->decPending();
	});
	return request->getId();
}

// Both lists are comma-separated keys. Keys hold strings, cached as they are; legacyKeys may hold
// any property list value, cached as XML text. A key in both lists ends with the XML form.
int ZCloud::createSyncSlots(const std::string &keys, const std::string &legacyKeys)
{
	std::shared_ptr<ZRequest> request = ZRequestManager::shared().createRequestWithType(REQUEST_SYNC);
	if (!request)
		return -1;
	globalQueue().async([this, request, keys, legacyKeys]() {
		KeyValueStore *store = KeyValueStore::defaultStore();
		if (store == nullptr)
		{
			zlog(SYNC_SIGNATURE, "%s", NO_STORE);
			request->setErrorCode(ERROR_NO_STORE, NO_STORE);
			return;
		}
		{
			std::lock_guard<std::mutex> lock(mutex);
			for (const std::string &key : split(keys, ','))
			{
				std::string value;
				// False for a missing key and for a value that is not a string; either way the
				// cache entry goes.
				bool found = store->stringForKey(key, value);
				refreshKeyLocked(key, found ? &value : nullptr);
			}
			for (const std::string &key : split(legacyKeys, ','))
			{
				PlistValue value;
				// A legacy key absent from the store loses its cached text.
				if (!store->objectForKey(key, value))
				{
					refreshKeyLocked(key, nullptr);
					continue;
				}
				std::string xml;
				if (!plistToXML(value, xml))
				{
					zlog(SYNC_SIGNATURE, "%s", "error serializing legacy save to xml. ignoring...");
					// The old cache entry is kept, but the time still advances, as the key was
					// looked at.
					hasLastUpdate = true;
					lastUpdate = now();
					continue;
				}
				refreshKeyLocked(key, &xml);
			}
		}
		// Done once every key was tried: a missing or unserializable one does not fail the
		// request. The cache is complete by now, so a script can read it on completion.
		request->decPending();
	});
	return request->getId();
}

// Runs on the global queue for each notice and registration. It first takes in the store's
// strings, then drops the reported keys that no longer hold one.
void ZCloud::storeDidChange(const std::vector<std::string> &changedKeys)
{
	KeyValueStore *store = KeyValueStore::defaultStore();
	if (store == nullptr)
		return;
	// The result is not needed: the refresh below reads what the store holds on the device either
	// way.
	store->synchronize();
	std::lock_guard<std::mutex> lock(mutex);
	for (const std::string &key : store->keys())
	{
		std::string value;
		bool found = store->stringForKey(key, value);
		refreshKeyLocked(key, found ? &value : nullptr);
	}
	// A slot deleted elsewhere is no longer among the store's keys: the
	// changed keys say so, and its cache entry goes too.
	for (const std::string &key : changedKeys)
	{
		// A reported key that still holds a string was refreshed by the loop above, so only a
		// missing one matters here.
		std::string value;
		if (!store->stringForKey(key, value))
			refreshKeyLocked(key, nullptr);
	}
}

} // platform
} // dido

using namespace dido::platform;

DIDO_EXPORT bool zcloud_initialize(void)
{
	return exported("zcloud_initialize", false, []() { return ZCloud::shared().initialize(); });
}

DIDO_EXPORT void zcloud_shutdown(void)
{
	// Lowers the status flag only; observers stay registered and cached slots can still be read.
	exportedVoid("zcloud_shutdown", []() { ZCloud::shared().shutdown(); });
}

DIDO_EXPORT bool zcloud_get_status(void)
{
	return exported("zcloud_get_status", false, []() { return ZCloud::shared().isAvailable(); });
}

DIDO_EXPORT void zcloud_do_signin(void)
{
}

DIDO_EXPORT void zcloud_do_signout(void)
{
}

DIDO_EXPORT const char *zcloud_get_cached_file(const char *key)
{
	// One holder per thread, so a call on one thread does not replace the text returned to
	// another.
	static thread_local ReturnedText cached;
	return exported("zcloud_get_cached_file", "", [key]() { return cached.set(ZCloud::shared().getCachedFile(text(key))); });
}

DIDO_EXPORT int zcloud_create_request_push_slot(const char *key, int second, const char *value, bool fourth)
{
	return exported("zcloud_create_request_push_slot", -1,
		[=]() { return ZCloud::shared().createPushSlot(text(key), text(value)); });
}

DIDO_EXPORT int zcloud_create_request_delete_file(const char *key)
{
	return exported("zcloud_create_request_delete_file", -1, [=]() { return ZCloud::shared().createDeleteFile(text(key)); });
}

DIDO_EXPORT int zcloud_create_request_sync_slots(const char *keys, const char *legacyKeys)
{
	return exported("zcloud_create_request_sync_slots", -1,
		[=]() { return ZCloud::shared().createSyncSlots(text(keys), text(legacyKeys)); });
}

DIDO_EXPORT double zcloud_get_last_sync(void)
{
	return exported("zcloud_get_last_sync", 0.0, []() { return ZCloud::shared().getLastSync(); });
}

ZREQUEST_EXPORTS(zcloud_)
