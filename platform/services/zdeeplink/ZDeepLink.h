#pragma once

// Universal links: the service becomes the application's delegate and keeps
// the last web link the system hands the app whose text contains the
// script's filter, with the time it arrived. Its client is the application
// object (application/Application.h).
//
// Links arrive on the main queue and scripts poll from their own thread, so
// the fields sit under the service's lock.

#include "uikit/appdelegate.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace dido
{
namespace platform
{

class ZDeepLink : public AppDelegate
{
public:
	static ZDeepLink &shared();

	bool initialize();
	void shutdown();
	bool isAvailable();
	void setFilter(const std::string &filter);
	std::string getLastDeepLink();
	int32_t getLastDeepLinkEpoch();

	const char *delegateName() const override { return "ZDeepLink"; }
	bool continueUserActivity(const UserActivity &activity) override;

private:
	ZDeepLink() {}

	std::mutex mutex;
	AppDelegate *delegate = nullptr; // the delegate before ours; nothing is forwarded to it
	bool available = false;
	std::string filter;
	std::string lastDeepLink;
	int32_t lastDeepLinkEpoch = 0;
};

} // platform
} // dido
