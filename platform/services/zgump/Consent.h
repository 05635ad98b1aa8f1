#pragma once

// The user-consent client: the user's consent information, its update with
// optional debug settings, the consent form and the privacy-options form.
// Completions come later on a queue, with the error's description (empty on
// success).
// Back end: linux/ (the status kept in the app home; the region and each
// call's outcome from the answers' consent table).

#include <functional>
#include <string>
#include <vector>

namespace dido
{
namespace platform
{

class Consent
{
public:
	enum Status
	{
		STATUS_UNKNOWN,
		STATUS_NOT_REQUIRED,
		STATUS_REQUIRED,
		STATUS_OBTAINED
	};

	enum Geography
	{
		GEOGRAPHY_UNSET,
		GEOGRAPHY_DISABLED,
		GEOGRAPHY_EEA,
		GEOGRAPHY_NOT_EEA
	};

	struct DebugSettings
	{
		std::vector<std::string> testDeviceIdentifiers;
		Geography geography = GEOGRAPHY_UNSET;
	};

	typedef std::function<void(const std::string &error)> Completion;

	virtual ~Consent() {}

	static Consent &shared();

	virtual int consentStatus() = 0;
	// debug is null for an update without parameters.
	virtual void requestInfoUpdate(const DebugSettings *debug, Completion completion) = 0;
	virtual void loadAndPresentIfRequired(Completion completion) = 0;
	virtual void presentPrivacyOptionsForm(Completion completion) = 0;
	virtual void reset() = 0;
};

} // platform
} // dido
