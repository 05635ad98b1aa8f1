#include "zv-ios/common/device.h"
#include "services/runtime/Answers.h"
#include "services/runtime/Journal.h"
#include "services/runtime/Log.h"
#include "services/runtime/Stores.h"

#include <cstdlib>
#include <mutex>
#include <sys/utsname.h>

namespace dido
{
namespace platform
{

namespace
{

class LinuxDevice : public Device
{
public:
	std::string localeIdentifier() override
	{
		std::string scripted = answers()["locale"].str();
		if (!scripted.empty())
			return scripted;

		// The variables in the order the C library consults them for messages.
		for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
		{
			const char *value = getenv(name);
			if (value == nullptr || *value == '\0')
				continue;
			std::string id = value;
			id = id.substr(0, id.find_first_of(".@"));
			if (id.empty() || id == "C" || id == "POSIX")
				break;
			return id;
		}
		// What a device reports when nothing was chosen.
		return "en_US";
	}

	std::string machine() override
	{
		struct utsname name;
		if (uname(&name) != 0)
			return "";
		return name.machine;
	}

	bool dictionaryForKey(const std::string &key, PlistValue &out) override
	{
		journal("userdefaults.dictionaryForKey " + key);
		PlistValue defaults = read();
		auto it = defaults.entries.find(key);
		if (it == defaults.entries.end() || it->second.kind != PlistValue::KIND_DICTIONARY)
			return false;
		out = it->second;
		return true;
	}

private:
	// Read on each call: the defaults may have been written since.
	PlistValue read()
	{
		std::string path = appHomePath("Library/Preferences/dido.plist");
		std::string xml;
		PlistValue defaults = PlistValue::dictionary();
		if (!readFile(path, xml))
			return defaults;
		std::string error;
		if (!plistFromXML(xml, defaults, &error) || defaults.kind != PlistValue::KIND_DICTIONARY)
		{
			// A broken file reads as no defaults, as on the device; said once.
			static std::once_flag once;
			std::call_once(once, [&]() { zlogPlain("user defaults unreadable (%s)", error.c_str()); });
			return PlistValue::dictionary();
		}
		return defaults;
	}
};

} // anonymous

Device &Device::shared()
{
	static LinuxDevice *device = new LinuxDevice;
	return *device;
}

} // platform
} // dido
