#pragma once

// User consent: refreshes the user's consent information (request type 801),
// reports the status, shows the consent form (802) and the privacy options
// (803), resets the stored consent and takes a test device and region for the
// next update, over the consent client (Consent.h).

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace dido
{
namespace platform
{

class ZGump
{
public:
	static ZGump &shared();

	void setServiceParam(const std::string &key, const std::string &value);
	void initService();
	int getConsentStatus();
	int createSyncConsentStatus();
	int createShowConsentForm();
	int createShowConsentOptions();
	void resetConsentStatus();
	void addTestDevice(const std::string &id);
	void addTestGeography(const std::string &geography);

private:
	ZGump() {}

	std::atomic<bool> inited{false};
	std::mutex mutex;
	std::map<std::string, std::string> dParams;
	std::string testDeviceId;
	std::string testGeography;
};

} // platform
} // dido
