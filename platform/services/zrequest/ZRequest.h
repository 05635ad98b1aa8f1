#pragma once

// The request registry every asynchronous service shares: a service's
// create_request_* function starts its work and returns a request's id at
// once; the script polls get_request_status (-1 no such request, 1 pending,
// 0 done, else the error code) and frees the request with delete_request,
// which never stops the work. One id counter and one table serve every
// service, so any service's status and delete functions take any id.
//
// One lock, the registry's, serialises the table, the counter and every
// request's fields. A service that holds a lock of its own takes it before
// this one, never after.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace dido
{
namespace platform
{

class ZRequestManager;

// One request. The work keeps its own reference, so it may keep writing to a
// request that the table no longer holds.
class ZRequest
{
public:
	static std::string keyForId(int32_t id);

	int32_t getId() const { return mId; }
	int32_t getType() const { return mType; }
	std::string getKey() const { return keyForId(mId); }

	void setErrorCode(int32_t code, const std::string &msg);
	void setDone();
	void setPending(int32_t pending);
	void incPending();
	void decPending();
	void setExtraMsg(const std::string &extra);

	int32_t getPending() const;
	int32_t getErrorCode() const;
	std::string getErrorMsg() const;

private:
	friend class ZRequestManager;
	ZRequest(ZRequestManager &manager, int32_t id, int32_t type);

	ZRequestManager &manager;
	const int32_t mId;
	const int32_t mType;
	int32_t mPending = 1;
	int32_t mErrorCode = 0;
	std::string mErrorMsg;
	std::string mExtraMsg;
};

class ZRequestManager
{
public:
	// The process-wide registry, created on first use and never destroyed.
	static ZRequestManager &shared();

	// A registry of its own whose last id is the given one (tests start near the end).
	explicit ZRequestManager(int32_t lastId = 0);

	// A new pending request of the type, entered in the table; null once the
	// ids have run out (a service then returns -1, as when work cannot start).
	std::shared_ptr<ZRequest> createRequestWithType(int32_t type);

	int32_t getRequestStatus(int32_t id);
	void deleteRequest(int32_t id);

	void markRequestsDoneByType(int32_t type);
	void markRequestsErrorByType(int32_t type, int32_t code, const std::string &msg);
	void markPendingRequestsErrorByType(int32_t type, int32_t code, const std::string &msg);
	void markRequestsDoneByExtra(const std::string &extra);
	void markRequestsErrorByExtra(const std::string &extra, int32_t code, const std::string &msg);

	size_t count();

private:
	friend class ZRequest;

	void forEach(const std::function<bool(const ZRequest &)> &match, const std::function<void(ZRequest &)> &change);

	std::mutex mutex;
	int32_t lastId;
	std::unordered_map<std::string, std::shared_ptr<ZRequest>> requests;
};

} // platform
} // dido
