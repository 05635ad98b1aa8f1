#include "services/zfirebase/AppCore.h"
#include "services/runtime/Journal.h"
#include "services/runtime/Log.h"
#include "services/runtime/Plist.h"
#include "services/runtime/Stores.h"

#include <cstdlib>

namespace dido
{
namespace platform
{

namespace
{

// The app's configuration comes from a property list the developer keeps
// outside the repository (DIDO_APP_CONFIG names it): a dictionary of texts,
// app_id and api_key among them. Its values are keys to the app's servers, so
// only their names and lengths are ever logged. Without it the clients run
// unconfigured, as they do here anyway: nothing leaves the machine.
class LocalAppCore : public AppCore
{
public:
	void configure() override
	{
		const char *path = getenv("DIDO_APP_CONFIG");
		if (path == nullptr || *path == '\0')
		{
			zlogPlain("app configuration: DIDO_APP_CONFIG is not set; running unconfigured");
			journal("core.configure none");
			return;
		}
		PlistValue config;
		if (!readPlistFile(path, config) || config.kind != PlistValue::KIND_DICTIONARY)
		{
			zlogPlain("app configuration: %s is not a readable property list dictionary; running unconfigured", path);
			journal("core.configure none");
			return;
		}

		std::string described, names;
		for (const auto &entry : config.entries)
		{
			if (entry.second.kind != PlistValue::KIND_STRING)
				continue;
			described += (described.empty() ? "" : ", ") + entry.first + " <" + std::to_string(entry.second.text.size()) + " chars>";
			names += (names.empty() ? "" : ",") + entry.first;
		}
		zlogPlain("app configuration: %s", described.c_str());
		for (const char *required : {"app_id", "api_key"})
		{
			auto it = config.entries.find(required);
			if (it == config.entries.end() || it->second.kind != PlistValue::KIND_STRING || it->second.text.empty())
				zlogPlain("app configuration: %s is missing", required);
		}
		journal("core.configure keys=" + names);
	}
};

} // anonymous

AppCore &AppCore::shared()
{
	static LocalAppCore *core = new LocalAppCore;
	return *core;
}

} // platform
} // dido
