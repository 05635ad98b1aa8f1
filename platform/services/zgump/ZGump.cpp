/*
 * Turns a script's consent calls into calls on the consent client and gives back request ids. The
 * exported functions at the end forward to the one ZGump object. Its create methods register a
 * request, start the client and return at once; the client's completion later settles that request
 * as done or failed. The test device and region are taken only after init, kept under the mutex
 * and read by the next update. The consent form is refused while the status is unknown, so an
 * update has to come before it.
 */
#include "ZGump.h"
#include "Consent.h"
#include "services/dido_services.h"
#include "services/runtime/Log.h"
#include "services/runtime/Service.h"
#include "services/zrequest/RequestExports.h"
#include "config.h"

namespace dido
{
namespace platform
{

namespace
{

const int32_t REQUEST_UPDATE = 801;
const int32_t REQUEST_FORM = 802;
const int32_t REQUEST_OPTIONS = 803;

// The device reads these texts in its 8-bit default encoding: here Latin-1,
// which every byte decodes in, so no text is ever refused.
std::string fromLatin1(const std::string &bytes)
{
	std::string out;
	for (unsigned char c : bytes)
	{
		if (c < 0x80)
			out += (char) c;
		else
		{
			// Bytes from 0x80 up take two UTF-8 bytes, the top two bits in the first and the low
			// six in the second: 0xE9 becomes 0xC3 0xA9.
			out += (char) (0xC0 | (c >> 6));
			out += (char) (0x80 | (c & 0x3F));
		}
	}
	return out;
}

Consent::Geography geographyOf(const std::string &text)
{
	if (text == "disabled")
		return Consent::GEOGRAPHY_DISABLED;
	if (text == "eea")
		return Consent::GEOGRAPHY_EEA;
	if (text == "not_eea")
		return Consent::GEOGRAPHY_NOT_EEA;
	return Consent::GEOGRAPHY_UNSET;
}

} // anonymous

ZGump &ZGump::shared()
{
	static ZGump *instance = new ZGump;
	return *instance;
}

void ZGump::setServiceParam(const std::string &key, const std::string &value)
{
	// Values may be identifiers or keys: the log gets their length only.
	zlog("void zgump_set_service_param(const char *, const char *)", "zgump_set_service_param:%s with value:<%zu chars>",
		key.c_str(), value.size());
	std::lock_guard<std::mutex> lock(mutex);
	dParams[key] = value;
}

void ZGump::initService()
{
	// The exchange sets the flag and tells its old value in one step, so of two threads calling at
	// once just one gets past this test.
	if (inited.exchange(true))
	{
		zlog("_Bool zgump_init_service(void)", "zgump_init_service already initialized, skipping");
		return;
	}
	zlog("_Bool zgump_init_service(void)", "zgump_init_service, finished");
}

int ZGump::getConsentStatus()
{
	if (!inited)
		return -1;
	int status = Consent::shared().consentStatus();
	// A status outside 1 to 3 is reported as 0, unknown: 3 stays 3, 7 becomes 0. The -1 above is
	// kept for a service not yet initialised.
	return status >= Consent::STATUS_NOT_REQUIRED && status <= Consent::STATUS_OBTAINED ? status : 0;
}

int ZGump::createSyncConsentStatus()
{
	std::shared_ptr<ZRequest> request = ZRequestManager::shared().createRequestWithType(REQUEST_UPDATE);
	if (!request)
		return -1;

	Consent::DebugSettings debug;
	bool hasDebug;
	{
		// The settings are copied under the lock, which is released before the client is called,
		// so a later change to them reaches the next update and not this one.
		std::lock_guard<std::mutex> lock(mutex);
		// Judged on the stored texts, not on the region they map to: an unmatched region such as
		// "EEA" still sends debug settings, with the region unset.
		hasDebug = !testDeviceId.empty() || !testGeography.empty();
		if (!testDeviceId.empty())
			debug.testDeviceIdentifiers.push_back(testDeviceId);
		debug.geography = geographyOf(testGeography);
	}

	// debug lives on this stack, so the client may read it only until this call returns. The
	// completion captures just the request, which keeps it alive until the answer comes.
	Consent::shared().requestInfoUpdate(hasDebug ? &debug : nullptr, [request](const std::string &error) {
		const char *signature = "int zgump_create_request_sync_consent_status(void)_block_invoke";
		if (!error.empty())
		{
			std::string message = "getting the consent status failed: " + error;
			zlog(signature, "%s", message.c_str());
			request->setErrorCode(9801, message);
			return;
		}
		zlog(signature, "consent status updated");
		request->setDone();
	});
	return request->getId();
}

int ZGump::createShowConsentForm()
{
	// Tested before a request is created, so a refused call leaves none behind. A reset brings the
	// unknown status back, and then another update is needed first.
	if (Consent::shared().consentStatus() == Consent::STATUS_UNKNOWN)
	{
		zlog("int zgump_create_request_show_consent_form(void)",
			"zgump_create_request_sync_consent_status must be called before this function");
		return -1;
	}
	std::shared_ptr<ZRequest> request = ZRequestManager::shared().createRequestWithType(REQUEST_FORM);
	if (!request)
		return -1;
	// The client decides whether a form is due; a user who needs none also ends with an empty
	// error, so done means handled, not shown.
	Consent::shared().loadAndPresentIfRequired([request](const std::string &error) {
		const char *signature = "int zgump_create_request_show_consent_form(void)_block_invoke";
		if (!error.empty())
		{
			std::string message = "the consent form failed: " + error;
			zlog(signature, "%s", message.c_str());
			request->setErrorCode(9802, message);
			return;
		}
		zlog(signature, "consent form handled");
		request->setDone();
	});
	return request->getId();
}

int ZGump::createShowConsentOptions()
{
	std::shared_ptr<ZRequest> request = ZRequestManager::shared().createRequestWithType(REQUEST_OPTIONS);
	if (!request)
		return -1;
	Consent::shared().presentPrivacyOptionsForm([request](const std::string &error) {
		const char *signature = "int zgump_create_request_show_consent_options(void)_block_invoke";
		if (!error.empty())
		{
			std::string message = "the privacy options form failed: " + error;
			zlog(signature, "%s", message.c_str());
			request->setErrorCode(9803, message);
			return;
		}
		zlog(signature, "privacy options form handled");
		request->setDone();
	});
	return request->getId();
}

void ZGump::resetConsentStatus()
{
	if (inited)
		Consent::shared().reset();
}

void ZGump::addTestDevice(const std::string &id)
{
	if (!inited)
		return;
	std::lock_guard<std::mutex> lock(mutex);
	// One device is kept: another call replaces it, and an empty id leaves the next update without
	// one.
	testDeviceId = fromLatin1(id);
}

void ZGump::addTestGeography(const std::string &geography)
{
	if (!inited)
		return;
	std::lock_guard<std::mutex> lock(mutex);
	testGeography = fromLatin1(geography);
}

} // platform
} // dido

using namespace dido::platform;

DIDO_EXPORT void zgump_set_service_param(const char *key, const char *value)
{
	exportedVoid("zgump_set_service_param", [=]() { ZGump::shared().setServiceParam(text(key), text(value)); });
}

DIDO_EXPORT bool zgump_init_service(void)
{
	return exported("zgump_init_service", true, []() {
		ZGump::shared().initService();
		return true;
	});
}

DIDO_EXPORT int zgump_get_consent_status(void)
{
	return exported("zgump_get_consent_status", -1, []() { return ZGump::shared().getConsentStatus(); });
}

DIDO_EXPORT int zgump_create_request_sync_consent_status(void)
{
	return exported("zgump_create_request_sync_consent_status", -1, []() { return ZGump::shared().createSyncConsentStatus(); });
}

DIDO_EXPORT int zgump_create_request_show_consent_form(void)
{
	return exported("zgump_create_request_show_consent_form", -1, []() { return ZGump::shared().createShowConsentForm(); });
}

DIDO_EXPORT int zgump_create_request_show_consent_options(void)
{
	return exported("zgump_create_request_show_consent_options", -1, []() { return ZGump::shared().createShowConsentOptions(); });
}

DIDO_EXPORT void zgump_reset_consent_status(void)
{
	exportedVoid("zgump_reset_consent_status", []() { ZGump::shared().resetConsentStatus(); });
}

DIDO_EXPORT void zgump_add_consent_test_device(const char *id)
{
	exportedVoid("zgump_add_consent_test_device", [=]() { ZGump::shared().addTestDevice(text(id)); });
}

DIDO_EXPORT void zgump_add_consent_test_geography(const char *geography)
{
	exportedVoid("zgump_add_consent_test_geography", [=]() { ZGump::shared().addTestGeography(text(geography)); });
}

ZREQUEST_EXPORTS(zgump_)
