#pragma once

// Save slots mirrored to the cloud key-value store (KeyValueStore.h): a local
// cache of slot texts the script reads at any time, refreshed on request and
// whenever the store reports a change made elsewhere; writes and removals on
// request. Store work runs on the global queue and follows the request
// protocol (301 refresh, 302 write or removal).
//
// The cache lock is held for a whole refresh, store reads included, as the
// refresh must not interleave with another; the store takes only its own lock
// and never calls out, so the order cache, then store, cannot turn round.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace dido
{
namespace platform
{

class ZCloud
{
public:
	static ZCloud &shared();

	bool initialize();
	void shutdown() { available = false; }
	bool isAvailable() const { return available; }
	std::string getCachedFile(const std::string &key);
	double getLastSync();

	int createPushSlot(const std::string &key, const std::string &value);
	int createDeleteFile(const std::string &key);
	int createSyncSlots(const std::string &keys, const std::string &legacyKeys);

private:
	ZCloud() {}

	void storeDidChange(const std::vector<std::string> &changedKeys);
	// Under the cache lock: a key's cache entry from the store's string, or gone.
	void refreshKeyLocked(const std::string &key, const std::string *value);

	std::atomic<bool> available{false};
	std::mutex mutex; // the cache lock
	std::map<std::string, std::string> dSlots;
	bool hasLastUpdate = false;
	double lastUpdate = 0; // seconds since 1970
	int observers = 0;
};

} // platform
} // dido
