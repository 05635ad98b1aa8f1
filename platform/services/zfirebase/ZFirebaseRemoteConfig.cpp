/*
 * Sets up the remote-config client, syncs it through a request of type 401 and reads its active
 * values. initRemoteConfig must come first: until it has stored the client pointer, a sync request
 * fails at once and the two getters return false, which their exports turn into null. A sync
 * returns the request's id without waiting; the fetch's completion later finishes the request or
 * gives it error 9401.
 */
#include "ZFirebase.h"
#include "RemoteConfig.h"
#include "services/dido_services.h"
#include "services/runtime/Log.h"
#include "services/runtime/Service.h"
#include "services/zrequest/ZRequest.h"
#include "config.h"

namespace dido
{
namespace platform
{

namespace
{

const int32_t REQUEST_SYNC = 401;
const int32_t ERROR_SYNC = 9401;
const char *const DEBUG_PARAM = "firebase_rc_debug_on";
const char *const SYNC_SIGNATURE = "int zfb_rc_create_request_sync_remote_config(void)";
const char *const SYNC_BLOCK_SIGNATURE = "int zfb_rc_create_request_sync_remote_config(void)_block_invoke";

} // anonymous

RemoteConfig *ZFirebase::getRemoteConfig()
{
	// The lock covers only the copy of the pointer, so callers use the client without holding it.
	std::lock_guard<std::mutex> lock(mutex);
	return remoteConfig;
}

void ZFirebase::initRemoteConfig()
{
	initialize();
	RemoteConfig &client = RemoteConfig::shared();
	{
		// This scope must end before hasServiceParam below, which locks the same non-recursive
		// mutex.
		std::lock_guard<std::mutex> lock(mutex);
		remoteConfig = &client;
	}
	// The interval starts at 43200 seconds, which is 12 hours, and the debug parameter makes it 0.
	// The parameter is looked up only here, so setting it later counts from the next
	// initRemoteConfig.
	RemoteConfig::Settings settings;
	// Only the key's presence counts, whatever its value.
	if (hasServiceParam(DEBUG_PARAM))
		settings.minimumFetchInterval = 0;
	client.setConfigSettings(settings);
}

int ZFirebase::createSyncRemoteConfig()
{
	std::shared_ptr<ZRequest> request = ZRequestManager::shared().createRequestWithType(REQUEST_SYNC);
	if (!request)
		return -1;

	RemoteConfig *client = getRemoteConfig();
	if (client == nullptr)
	{
		// No fetch starts, so nothing would ever finish the request: it fails now.
		std::string message = "RC sync failed: the remote configuration is not set up; call zfb_rc_init_service first";
		zlog(SYNC_SIGNATURE, "%s", message.c_str());
		request->setErrorCode(ERROR_SYNC, message);
		return request->getId();
	}

	// The lambda's copy of the shared pointer keeps the request alive until the completion has
	// run.
	client->fetch([request, client](RemoteConfig::FetchStatus status, const std::string &error) {
		if (status == RemoteConfig::FETCH_SUCCESS)
		{
			// Activation may still be under way when the script sees the request done.
			client->activate([](bool, const std::string &) {});
			request->decPending();
			return;
		}
		// Every status but FETCH_SUCCESS ends here, FETCH_THROTTLED included.
		std::string message = "RC sync failed: " + error;
		zlog(SYNC_BLOCK_SIGNATURE, "%s", message.c_str());
		request->setErrorCode(ERROR_SYNC, message);
	});
	return request->getId();
}

bool ZFirebase::getRemoteConfigKeys(std::string &out)
{
	RemoteConfig *client = getRemoteConfig();
	if (client == nullptr)
		return false;
	out.clear();
	// A comma follows each key, the last one too: a and b give "a,b,". With no keys the text is
	// empty and the result still true, unlike the false for a client not set up.
	for (const std::string &key : client->allKeys())
		out += key + ",";
	return true;
}

bool ZFirebase::getRemoteConfigString(const std::string &key, std::string &out)
{
	RemoteConfig *client = getRemoteConfig();
	if (client == nullptr)
		return false;
	out = client->stringValue(key);
	return true;
}

} // platform
} // dido

using namespace dido::platform;

DIDO_EXPORT bool zfb_rc_init_service(void)
{
	return exported("zfb_rc_init_service", true, []() {
		ZFirebase::shared().initRemoteConfig();
		return true;
	});
}

DIDO_EXPORT int zfb_rc_create_request_sync_remote_config(void)
{
	return exported("zfb_rc_create_request_sync_remote_config", -1, []() { return ZFirebase::shared().createSyncRemoteConfig(); });
}

DIDO_EXPORT const char *zfb_rc_get_remote_config_keys(void)
{
	static thread_local ReturnedText keys;
	return exported("zfb_rc_get_remote_config_keys", (const char *) nullptr, []() -> const char * {
		std::string out;
		return ZFirebase::shared().getRemoteConfigKeys(out) ? keys.set(out) : nullptr;
	});
}

DIDO_EXPORT const char *zfb_rc_get_remote_config_string(const char *key)
{
	static thread_local ReturnedText value;
	return exported("zfb_rc_get_remote_config_string", (const char *) nullptr, [key]() -> const char * {
		std::string out;
		return ZFirebase::shared().getRemoteConfigString(text(key), out) ? value.set(out) : nullptr;
	});
}
