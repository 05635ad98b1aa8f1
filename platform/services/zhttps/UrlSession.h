#pragma once

// The system's shared URL session, as the HTTPS service uses it: a GET with
// header fields, answered later on the session's own thread with either a
// transport error or the final response and its body.
// Back end: linux/ (libcurl on one transfer thread, opened on first use; https
// only, redirects included; certificates always verified; DIDO_HTTPS_CA_FILE
// adds a CA).

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dido
{
namespace platform
{

typedef std::vector<std::pair<std::string, std::string>> HeaderFields;

struct UrlSessionResult
{
	bool failed = false;
	int errorCode = 0;        // the platform's URL error code when failed
	std::string errorDescription;
	int statusCode = 0;
	HeaderFields headers;     // one entry per name, repeated fields joined with ", "
	std::string body;
};

class UrlSession
{
public:
	virtual ~UrlSession() {}

	static UrlSession &shared();
	// A session over the libcurl of that name (shared() uses the build's). When
	// no libcurl can be opened, every request fails with the reason.
	static UrlSession *newSession(const char *library);

	// Never calls back before it returns.
	virtual void dataTask(const std::string &url, const HeaderFields &headers,
		std::function<void(const UrlSessionResult &)> completion) = 0;
};

} // platform
} // dido
