#pragma once

// The remote-config client: fetches the app's configuration from its server,
// no more often than the settings' minimum interval allows (a fetch within it
// is answered from the last one), and makes a fetched configuration active on
// request. Completions come later, on a queue.
// Back end: linux/ (the server's values from the answers' remote_config table;
// the active configuration and the last fetch kept in the app home).

#include <functional>
#include <string>
#include <vector>

namespace dido
{
namespace platform
{

class RemoteConfig
{
public:
	enum FetchStatus
	{
		FETCH_NO_FETCH_YET,
		FETCH_SUCCESS,
		FETCH_THROTTLED,
		FETCH_FAILURE
	};

	// A fresh settings object holds the client's defaults.
	struct Settings
	{
		double minimumFetchInterval = 43200; // seconds
	};

	virtual ~RemoteConfig() {}

	static RemoteConfig &shared();

	virtual void setConfigSettings(const Settings &settings) = 0;
	// The error's description is empty on success.
	virtual void fetch(std::function<void(FetchStatus status, const std::string &error)> completion) = 0;
	virtual void activate(std::function<void(bool changed, const std::string &error)> completion) = 0;

	// The active configuration's keys, and a key's value as text ("" for a key it lacks).
	virtual std::vector<std::string> allKeys() = 0;
	virtual std::string stringValue(const std::string &key) = 0;
};

} // platform
} // dido
