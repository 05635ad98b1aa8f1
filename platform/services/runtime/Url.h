#pragma once

// Splits a URL text into its parts (generic syntax), without judging it: the
// services only need the parts for logs and for the path of a file URL.

#include <string>

namespace dido
{
namespace platform
{

struct Url
{
	std::string scheme;   // lower case; empty when the text has none
	bool hasAuthority = false;
	std::string userinfo; // before '@' in the authority
	std::string host;     // the authority without its user information (port kept)
	std::string path;
	bool hasQuery = false;
	std::string query;
	bool hasFragment = false;
	std::string fragment;

	static Url parse(const std::string &text);
};

// %XX sequences decoded; a malformed one is kept as it stands.
std::string percentDecode(const std::string &text);

} // platform
} // dido
