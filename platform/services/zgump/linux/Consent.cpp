#include "services/zgump/Consent.h"
#include "services/runtime/Answers.h"
#include "services/runtime/Dispatch.h"
#include "services/runtime/Journal.h"
#include "services/runtime/Plist.h"
#include "services/runtime/Stores.h"

#include <cstdlib>
#include <mutex>

namespace dido
{
namespace platform
{

namespace
{

const char *const NOT_SAVED = "The consent information could not be saved.";

// A user on this machine: consent is required in the EEA (the answers'
// consent.region, "not_eea" by default, or a debug region), obtained once the
// form was shown, and kept in the app home. Each call's outcome can be
// scripted: consent = {update = {...}, form = {...}, options = {...}}, entries
// {error = "..."} or {}.
class LocalConsent : public Consent
{
public:
	LocalConsent() : path(appHomePath("Library/Preferences/consent.plist"))
	{
		std::string xml;
		PlistValue stored;
		if (readFile(path, xml) && plistFromXML(xml, stored))
			status = (int) std::strtol(stored.entries["status"].text.c_str(), nullptr, 10);
	}

	int consentStatus() override
	{
		std::lock_guard<std::mutex> lock(mutex);
		return status;
	}

	void requestInfoUpdate(const DebugSettings *debug, Completion completion) override
	{
		static const char *const names[] = {"unset", "disabled", "eea", "not_eea"};
		std::string devices;
		if (debug != nullptr)
		{
			for (const std::string &id : debug->testDeviceIdentifiers)
				devices += (devices.empty() ? "" : ",") + id;
		}
		journal(std::string("consent.update debug=") + (debug != nullptr ? "1" : "0") + " devices=[" + devices +
			"] geography=" + names[debug != nullptr ? debug->geography : GEOGRAPHY_UNSET]);

		std::string error = takeAnswer("consent", "update")["error"].str();
		if (error.empty())
		{
			bool eea = answers()["consent"]["region"].str("not_eea") == "eea";
			if (debug != nullptr && debug->geography == GEOGRAPHY_EEA)
				eea = true;
			else if (debug != nullptr && debug->geography == GEOGRAPHY_NOT_EEA)
				eea = false;
			std::lock_guard<std::mutex> lock(mutex);
			if (status != STATUS_OBTAINED && !setStatusLocked(eea ? STATUS_REQUIRED : STATUS_NOT_REQUIRED))
				error = NOT_SAVED;
		}
		later(completion, error);
	}

	void loadAndPresentIfRequired(Completion completion) override
	{
		std::string error = takeAnswer("consent", "form")["error"].str();
		if (error.empty())
		{
			std::lock_guard<std::mutex> lock(mutex);
			if (status == STATUS_REQUIRED)
			{
				journal("ui.present consent form");
				// Whatever the user answers, consent has been asked and recorded.
				if (!setStatusLocked(STATUS_OBTAINED))
					error = NOT_SAVED;
			}
		}
		later(completion, error);
	}

	void presentPrivacyOptionsForm(Completion completion) override
	{
		std::string error = takeAnswer("consent", "options")["error"].str();
		if (error.empty())
			journal("ui.present privacy options");
		later(completion, error);
	}

	void reset() override
	{
		journal("consent.reset");
		std::lock_guard<std::mutex> lock(mutex);
		// Forgotten for this run even where the file cannot follow.
		if (!setStatusLocked(STATUS_UNKNOWN))
			status = STATUS_UNKNOWN;
	}

private:
	static void later(Completion completion, const std::string &error)
	{
		globalQueue().asyncAfter(0.005, [completion, error]() { completion(error); });
	}

	// Only a status written out is taken: one the device could not keep is
	// not reported as obtained.
	bool setStatusLocked(int value)
	{
		if (!writePlistFile(path, PlistValue::dictionary({{"status", PlistValue::integer((int64_t) value)}})))
			return false;
		status = value;
		return true;
	}

	const std::string path;
	std::mutex mutex;
	int status = STATUS_UNKNOWN;
};

} // anonymous

Consent &Consent::shared()
{
	static LocalConsent *consent = new LocalConsent;
	return *consent;
}

} // platform
} // dido
