#include "services/zfirebase/DynamicLinks.h"
#include "services/runtime/Answers.h"
#include "services/runtime/Url.h"

namespace dido
{
namespace platform
{

namespace
{

// A URL never holds blanks or control bytes (a NUL would also cut the text the
// script reads), so a decoded target with one is no link.
bool isWebURL(const std::string &text)
{
	for (unsigned char c : text)
	{
		if (c <= 0x20 || c == 0x7F)
			return false;
	}
	Url u = Url::parse(text);
	return (u.scheme == "https" || u.scheme == "http") && u.hasAuthority && !u.host.empty();
}

// Links on this machine: the answers' dynamic_links table maps a URL to its
// target (false: a link without one); any other custom-scheme URL whose query
// carries link=<percent-encoded web URL> is a link to that URL.
class LocalDynamicLinks : public DynamicLinks
{
public:
	bool dynamicLinkFromCustomSchemeURL(const std::string &url, Link &out) override
	{
		const Answer &scripted = answers()["dynamic_links"][url];
		if (scripted.kind == Answer::KIND_STRING)
		{
			out.hasURL = true;
			out.url = scripted.s;
			return true;
		}
		if (scripted.kind == Answer::KIND_BOOLEAN)
		{
			out.hasURL = false;
			return true;
		}

		Url u = Url::parse(url);
		if (u.scheme.empty() || u.scheme == "http" || u.scheme == "https" || u.scheme == "file" || !u.hasQuery)
			return false;
		size_t start = 0;
		while (start <= u.query.size())
		{
			size_t end = u.query.find('&', start);
			if (end == std::string::npos)
				end = u.query.size();
			std::string pair = u.query.substr(start, end - start);
			if (pair.compare(0, 5, "link=") == 0)
			{
				std::string target = percentDecode(pair.substr(5));
				out.hasURL = isWebURL(target);
				out.url = out.hasURL ? target : "";
				return true;
			}
			start = end + 1;
		}
		return false;
	}
};

} // anonymous

DynamicLinks &DynamicLinks::shared()
{
	static LocalDynamicLinks *links = new LocalDynamicLinks;
	return *links;
}

} // platform
} // dido
