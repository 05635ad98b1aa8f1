#pragma once

// The dynamic-links client: tells which link a custom-scheme URL the app
// received stands for, and the link's target URL.
// Back end: linux/ (links from the answers' dynamic_links table, else the
// target carried percent-encoded in the URL's "link" query parameter).

#include <string>

namespace dido
{
namespace platform
{

class DynamicLinks
{
public:
	struct Link
	{
		bool hasURL = false;
		std::string url;
	};

	virtual ~DynamicLinks() {}

	static DynamicLinks &shared();

	// False when the URL is no dynamic link the client knows.
	virtual bool dynamicLinkFromCustomSchemeURL(const std::string &url, Link &out) = 0;
};

} // platform
} // dido
