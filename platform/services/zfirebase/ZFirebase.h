#pragma once

// The analytics family's shared state and set-up: one initialisation that
// configures the app core and sends the crash reports earlier runs left,
// the family's service parameters, analytics events, crash reports, and
// remote configuration (requests of type 401), over the clients in this folder
// (AppCore.h, Analytics.h, CrashReporter.h, RemoteConfig.h).

#include <map>
#include <mutex>
#include <string>

namespace dido
{
namespace platform
{

class RemoteConfig;

class ZFirebase
{
public:
	static ZFirebase &shared();

	void initialize();
	void setServiceParam(const std::string &key, const std::string &value);
	bool hasServiceParam(const std::string &key);

	void setCrashCollection(bool enabled);
	void logAnalyticsEvent(const std::string &name, const char *key, const std::string &value);
	[[noreturn]] void logAndCrash(const std::string &msg);

	void initRemoteConfig();
	int createSyncRemoteConfig();
	// False when the remote-config client is not set up.
	bool getRemoteConfigKeys(std::string &out);
	bool getRemoteConfigString(const std::string &key, std::string &out);

private:
	ZFirebase() {}

	RemoteConfig *getRemoteConfig();

	// Held through the one-time initialisation, so a second caller waits for it.
	std::mutex initMutex;
	bool inited = false;

	// Guards dParams and remoteConfig.
	std::mutex mutex;
	std::map<std::string, std::string> dParams;
	RemoteConfig *remoteConfig = nullptr;
};

} // platform
} // dido
