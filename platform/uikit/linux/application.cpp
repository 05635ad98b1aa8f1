#include "uikit/application.h"
#include "foundation/log.h"

#include <cctype>
#include <cstdlib>
#include <set>

namespace dido
{
namespace notifications
{

const char *const UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char *const UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";

} // notifications

namespace ios
{

namespace
{

// Schemes an application on this system can open; game text never reaches a
// shell or another program, it is only logged.
std::set<std::string> allowedSchemes()
{
	const char *setting = getenv("DIDO_OPENURL_SCHEMES");
	std::string list = setting != nullptr ? setting : "http,https";

	std::set<std::string> schemes;
	std::string scheme;
	for (size_t i = 0; i <= list.size(); i++)
	{
		char c = i < list.size() ? list[i] : ',';
		if (c == ',')
		{
			if (!scheme.empty())
				schemes.insert(scheme);
			scheme.clear();
		}
		else if (!isspace((unsigned char) c))
			scheme += (char) tolower((unsigned char) c);
	}
	return schemes;
}

// The scheme of a URL (lower case), or "" when the text does not form a URL:
// a scheme is a letter followed by letters, digits, '+', '-' or '.', then ':';
// blanks and control characters never appear in a URL.
std::string urlScheme(const std::string &url)
{
	for (unsigned char c : url)
	{
		if (c <= 0x20 || c == 0x7F)
			return "";
	}

	size_t colon = url.find(':');
	if (colon == std::string::npos || colon == 0 || !isalpha((unsigned char) url[0]))
		return "";

	std::string scheme;
	for (size_t i = 0; i < colon; i++)
	{
		unsigned char c = url[i];
		if (!isalnum(c) && c != '+' && c != '-' && c != '.')
			return "";
		scheme += (char) tolower(c);
	}
	return scheme;
}

// The URL as the log may show it: a query, a fragment or user information
// can carry tokens, so they are cut.
std::string loggable(const std::string &url)
{
	std::string out = url.substr(0, url.find_first_of("?#"));
	size_t authority = out.find("//");
	if (authority != std::string::npos)
	{
		size_t end = out.find('/', authority + 2);
		size_t at = out.rfind('@', end == std::string::npos ? std::string::npos : end);
		if (at != std::string::npos && at > authority)
			out.erase(authority + 2, at - authority - 1);
	}
	return out;
}

} // anonymous

bool openURL(const std::string &url)
{
	std::string scheme = urlScheme(url);
	if (scheme.empty() || allowedSchemes().count(scheme) == 0)
		return false;

	NSLog("openURL %s", loggable(url).c_str());
	return true;
}
} // ios
} // dido
