// The application's device queries, exported to scripts.

#include "zv-ios/common/device.h"
#include "uikit/appdelegate.h"
#include "services/dido_services.h"
#include "services/runtime/Service.h"
#include "config.h"

#include <cstring>

using namespace dido::platform;

namespace
{

const char *const USER_DEFAULTS_KEYS[] = {"slot_0", "slot_1", "slot_2", "privacy_policy_token", "global_data"};

// strncpy's rule: a text that fits arrives with its terminator and NUL
// padding; one that does not arrives cut to len bytes with none, and the
// result is len. The texts never hold a NUL of their own, so a result of len
// always means "may have been cut: ask again with a bigger buffer".
size_t copyOut(const std::string &text, char *buf, size_t len)
{
	if (buf == nullptr || len == 0)
		return 0;
	strncpy(buf, text.c_str(), len);
	return strnlen(buf, len);
}

} // anonymous

DIDO_EXPORT void zv_init_ios(void)
{
	exportedVoid("zv_init_ios", []() { Application::shared().setStatusBarHidden(true); });
}

DIDO_EXPORT size_t zv_get_current_locale(char *buf, size_t len)
{
	return exported("zv_get_current_locale", (size_t) 0,
		[&]() { return copyOut(Device::shared().localeIdentifier(), buf, len); });
}

DIDO_EXPORT size_t zv_get_device_model(char *buf, size_t len)
{
	return exported("zv_get_device_model", (size_t) 0,
		[&]() { return copyOut(Device::shared().machine(), buf, len); });
}

DIDO_EXPORT size_t zv_get_nsuserdefaults_data(char *buf, size_t len)
{
	return exported("zv_get_nsuserdefaults_data", (size_t) 0, [&]() {
		PlistValue legacy = PlistValue::dictionary();
		for (const char *key : USER_DEFAULTS_KEYS)
		{
			PlistValue dict;
			if (Device::shared().dictionaryForKey(key, dict))
				legacy.entries[key] = dict;
		}
		std::string xml;
		if (!plistToXML(legacy, xml))
		{
			// Only text read from the defaults is in it, and that was valid XML.
			zlogPlain("zv_get_nsuserdefaults_data: the legacy data could not be serialized");
			plistToXML(PlistValue::dictionary(), xml);
		}
		return copyOut(xml, buf, len);
	});
}
