/*
 * Hands out request ids, records how the work behind each one is going and turns that record into
 * the single number a script polls. The work moves its request on through the setters, or a bulk
 * mark changes every match in the table, until deleteRequest drops the table's reference. The
 * manager's mutex is not recursive, so code that already holds it touches the fields directly
 * instead of calling the locking setters and getters.
 */
#include "ZRequest.h"

#include <climits>
#include <cstdio>
#include <vector>

namespace dido
{
namespace platform
{

std::string ZRequest::keyForId(int32_t id)
{
	char key[16];
	snprintf(key, sizeof(key), "%i", (int) id);
	return key;
}

ZRequest::ZRequest(ZRequestManager &manager, int32_t id, int32_t type)
	: manager(manager), mId(id), mType(type)
{
}

// Clearing the pending count is what lets the code show, since getRequestStatus looks at the count
// first.
void ZRequest::setErrorCode(int32_t code, const std::string &msg)
{
	std::lock_guard<std::mutex> lock(manager.mutex);
	mPending = 0;
	mErrorCode = code;
	mErrorMsg = msg;
}

// Leaves the error code alone, so a request that already failed with 5 still reports 5, not 0.
void ZRequest::setDone()
{
	std::lock_guard<std::mutex> lock(manager.mutex);
	mPending = 0;
}

void ZRequest::setPending(int32_t pending)
{
	std::lock_guard<std::mutex> lock(manager.mutex);
	mPending = pending;
}

void ZRequest::incPending()
{
	std::lock_guard<std::mutex> lock(manager.mutex);
	if (mPending < INT32_MAX)
		mPending++;
}

void ZRequest::decPending()
{
	std::lock_guard<std::mutex> lock(manager.mutex);
	// Extra calls stop at 0, because a negative count would make the status read as no such
	// request.
	mPending = mPending > 0 ? mPending - 1 : 0;
}

void ZRequest::setExtraMsg(const std::string &extra)
{
	std::lock_guard<std::mutex> lock(manager.mutex);
	mExtraMsg = extra;
}

int32_t ZRequest::getPending() const
{
	std::lock_guard<std::mutex> lock(manager.mutex);
	return mPending;
}

int32_t ZRequest::getErrorCode() const
{
	std::lock_guard<std::mutex> lock(manager.mutex);
	return mErrorCode;
}

std::string ZRequest::getErrorMsg() const
{
	std::lock_guard<std::mutex> lock(manager.mutex);
	return mErrorMsg;
}

ZRequestManager &ZRequestManager::shared()
{
	// Never destroyed: completions may still run while the process exits.
	static ZRequestManager *registry = new ZRequestManager;
	return *registry;
}

ZRequestManager::ZRequestManager(int32_t lastId) : lastId(lastId)
{
}

std::shared_ptr<ZRequest> ZRequestManager::createRequestWithType(int32_t type)
{
	std::lock_guard<std::mutex> lock(mutex);
	// The last id is INT32_MAX: one more would overflow into ids that collide with -1 and the rest.
	if (lastId == INT32_MAX)
		return nullptr;
	// Built before the counter moves, so a failed allocation uses up no id. The constructor is
	// private, which rules out make_shared.
	std::shared_ptr<ZRequest> request(new ZRequest(*this, lastId + 1, type));
	lastId++;
	requests[request->getKey()] = request;
	return request;
}

int32_t ZRequestManager::getRequestStatus(int32_t id)
{
	std::string key = ZRequest::keyForId(id);
	std::lock_guard<std::mutex> lock(mutex);
	auto it = requests.find(key);
	if (it == requests.end())
		return -1;
	const ZRequest &r = *it->second;
	// The count outranks the code: with a count of 2 and code 5 the status is 1, and after two
	// decPending calls it is 5.
	if (r.mPending > 0)
		return 1;
	if (r.mPending < 0)
		return -1;
	return r.mErrorCode;
}

void ZRequestManager::deleteRequest(int32_t id)
{
	std::string key = ZRequest::keyForId(id);
	std::shared_ptr<ZRequest> removed;
	{
		std::lock_guard<std::mutex> lock(mutex);
		auto it = requests.find(key);
		if (it == requests.end())
			return;
		removed = std::move(it->second);
		requests.erase(it);
	}
	// The last reference may be ours: freed outside the lock.
}

void ZRequestManager::forEach(const std::function<bool(const ZRequest &)> &match, const std::function<void(ZRequest &)> &change)
{
	// Held for the whole sweep, so a poll never lands between two changes; match and change must
	// not call anything that locks this mutex.
	std::lock_guard<std::mutex> lock(mutex);
	for (auto &entry : requests)
	{
		ZRequest &r = *entry.second;
		if (match(r))
			change(r);
	}
}

void ZRequestManager::markRequestsDoneByType(int32_t type)
{
	forEach([type](const ZRequest &r) { return r.mType == type; },
		[](ZRequest &r) { r.mPending = 0; });
}

void ZRequestManager::markRequestsErrorByType(int32_t type, int32_t code, const std::string &msg)
{
	forEach([type](const ZRequest &r) { return r.mType == type; },
		[code, &msg](ZRequest &r) { r.mPending = 0; r.mErrorCode = code; r.mErrorMsg = msg; });
}

void ZRequestManager::markPendingRequestsErrorByType(int32_t type, int32_t code, const std::string &msg)
{
	// Requests that have finished keep their result here, unlike in markRequestsErrorByType, which
	// overwrites them too.
	forEach([type](const ZRequest &r) { return r.mType == type && r.mPending > 0; },
		[code, &msg](ZRequest &r) { r.mPending = 0; r.mErrorCode = code; r.mErrorMsg = msg; });
}

void ZRequestManager::markRequestsDoneByExtra(const std::string &extra)
{
	// Requests whose extra was never set hold an empty one, so an empty argument matches them all.
	forEach([&extra](const ZRequest &r) { return r.mExtraMsg == extra; },
		[](ZRequest &r) { r.mPending = 0; });
}

void ZRequestManager::markRequestsErrorByExtra(const std::string &extra, int32_t code, const std::string &msg)
{
	forEach([&extra](const ZRequest &r) { return r.mExtraMsg == extra; },
		[code, &msg](ZRequest &r) { r.mPending = 0; r.mErrorCode = code; r.mErrorMsg = msg; });
}

size_t ZRequestManager::count()
{
	std::lock_guard<std::mutex> lock(mutex);
	return requests.size();
}

} // platform
} // dido
