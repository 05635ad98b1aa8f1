/*
 * Cuts a URL text into its parts in one pass from left to right, pos marking where the unread text
 * begins. The flags tell an empty authority, query or fragment from an absent one. Parts stay
 * percent-encoded until a caller hands one to percentDecode.
 */
#include "Url.h"

#include <cctype>

namespace dido
{
namespace platform
{

Url Url::parse(const std::string &text)
{
	Url u;
	size_t pos = 0;

	size_t colon = text.find(':');
	// The colon ends a scheme only after a letter and scheme characters: "/a:b" stays a path, but
	// "host:80" gives scheme "host" and path "80".
	if (colon != std::string::npos && colon > 0 && isalpha((unsigned char) text[0]))
	{
		bool valid = true;
		for (size_t i = 0; i < colon && valid; i++)
		{
			unsigned char c = text[i];
			valid = isalnum(c) || c == '+' || c == '-' || c == '.';
		}
		if (valid)
		{
			for (size_t i = 0; i < colon; i++)
				u.scheme += (char) tolower((unsigned char) text[i]);
			pos = colon + 1;
		}
	}

	if (text.compare(pos, 2, "//") == 0)
	{
		u.hasAuthority = true;
		size_t end = text.find_first_of("/?#", pos + 2);
		if (end == std::string::npos)
			end = text.size();
		std::string authority = text.substr(pos + 2, end - pos - 2);
		// The last '@' splits, so "a@b@c:80" gives userinfo "a@b" and host "c:80".
		size_t at = authority.rfind('@');
		if (at != std::string::npos)
		{
			u.userinfo = authority.substr(0, at);
			u.host = authority.substr(at + 1);
		}
		else
			u.host = authority;
		pos = end;
	}

	size_t end = text.find_first_of("?#", pos);
	if (end == std::string::npos)
		end = text.size();
	u.path = text.substr(pos, end - pos);
	pos = end;

	if (pos < text.size() && text[pos] == '?')
	{
		u.hasQuery = true;
		end = text.find('#', pos);
		if (end == std::string::npos)
			end = text.size();
		u.query = text.substr(pos + 1, end - pos - 1);
		pos = end;
	}

	if (pos < text.size() && text[pos] == '#')
	{
		u.hasFragment = true;
		u.fragment = text.substr(pos + 1);
	}

	return u;
}

std::string percentDecode(const std::string &text)
{
	std::string out;
	out.reserve(text.size());
	for (size_t i = 0; i < text.size(); i++)
	{
		// Decoded bytes aren't scanned again: "%2541" becomes "%41", not "A".
		if (text[i] == '%' && i + 2 < text.size() &&
			isxdigit((unsigned char) text[i + 1]) && isxdigit((unsigned char) text[i + 2]))
		{
			out += (char) std::stoi(text.substr(i + 1, 2), nullptr, 16);
			i += 2;
		}
		else
			out += text[i];
	}
	return out;
}

} // platform
} // dido
