#pragma once

// HTTPS requests: a GET with the script's header fields on the shared URL
// session (UrlSession.h); the request follows the request protocol (type
// 201), the response is kept under the request's key until the script drops it.
//
// Header text from scripts is outside input: names must be HTTP tokens,
// values must not hold CR, LF or other control characters, and framing and
// hop-by-hop fields are not taken; no header value is ever logged.

#include "UrlSession.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace dido
{
namespace platform
{

class Zhttps
{
public:
	static Zhttps &shared();

	void initService();
	int createRequest(const std::string &url, const std::string &headers);
	void deleteResponse(int id);
	int getResponseCode(int id);
	std::string getResponseHeaders(int id);
	// The stored body, or null; valid until the response is removed.
	const std::string *getResponseData(int id);

	// The header fields a headers text sets, in order; pieces that may not go
	// on the wire are left out (and logged by name only).
	static HeaderFields parseHeaders(const std::string &text);

private:
	Zhttps() {}

	struct Response
	{
		int statusCode;
		HeaderFields headers;
		std::shared_ptr<const std::string> body;
	};
	typedef std::map<std::string, Response> Responses;

	std::mutex mutex;
	std::unique_ptr<Responses> responses; // absent until initService
};

} // platform
} // dido
