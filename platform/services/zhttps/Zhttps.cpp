/*
 * Starts an HTTPS GET for a script and keeps its response until the script deletes it.
 * createRequest filters the header text, starts the transfer and returns the request's id. The
 * completion, on another thread, either puts an error on the request or stores the response and
 * then counts the request down. The getters find that response by the key made from the id. The
 * mutex guards the response map, which exists only after initService; until then the getters
 * report nothing found.
 */
#include "Zhttps.h"
#include "services/dido_services.h"
#include "services/runtime/Log.h"
#include "services/runtime/Service.h"
#include "services/zrequest/ZRequest.h"
#include "config.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace dido
{
namespace platform
{

namespace
{

const int32_t REQUEST_HTTPS = 201;
const int32_t ERROR_HTTPS = 9201;
const char *const COMPLETION_SIGNATURE = "int zhttps_create_request_https(const char *, const char *, const char *)_block_invoke";

std::string trimmed(const std::string &s)
{
	// CR too: a headers text written with CRLF line ends leaves one on every piece.
	const char *blank = " \t\r";
	// For "\t x y\r" the first kept character is at 2 and the last at 4, so three characters, "x
	// y", are returned.
	size_t a = s.find_first_not_of(blank);
	if (a == std::string::npos)
		return "";
	return s.substr(a, s.find_last_not_of(blank) - a + 1);
}

bool isToken(const std::string &name)
{
	if (name.empty())
		return false;
	for (unsigned char c : name)
	{
		// strchr also finds the terminating zero of its list, so without the c != 0 test a zero
		// byte would pass as a name character.
		bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
			(c != 0 && strchr("!#$%&'*+-.^_`|~", c) != nullptr);
		if (!ok)
			return false;
	}
	return true;
}

// Tabs, bytes from 0x80 up and an empty value pass. LF cannot get here, since the text is split on
// it, but a CR inside a value can, as trimming takes it only from the ends.
bool isFieldValue(const std::string &value)
{
	for (unsigned char c : value)
	{
		if ((c < 0x20 && c != '\t') || c == 0x7F)
			return false;
	}
	return true;
}

// Fields the transport owns: a script setting them could split or smuggle a request.
bool isTransportField(const std::string &name)
{
	static const char *const names[] = {"Host", "Content-Length", "Transfer-Encoding", "Connection", "Keep-Alive",
		"Proxy-Connection", "TE", "Trailer", "Upgrade"};
	for (const char *n : names)
	{
		if (strcasecmp(n, name.c_str()) == 0)
			return true;
	}
	return false;
}

} // anonymous

Zhttps &Zhttps::shared()
{
	static Zhttps *instance = new Zhttps;
	return *instance;
}

HeaderFields Zhttps::parseHeaders(const std::string &text)
{
	HeaderFields fields;
	size_t start = 0;
	// The last piece needs no line end: "A:1\nB:2" has 7 characters, its pieces start at 0 and 4,
	// and start then becomes 8, which ends the loop.
	while (start <= text.size())
	{
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		std::string piece = text.substr(start, end - start);
		start = end + 1;

		// Split at the first colon, so a value may hold more of them.
		size_t colon = piece.find(':');
		if (colon == std::string::npos)
			continue;
		std::string name = trimmed(piece.substr(0, colon));
		std::string value = trimmed(piece.substr(colon + 1));
		if (!isToken(name) || !isFieldValue(value) || isTransportField(name))
		{
			zlogPlain("HTTPS header field skipped: %s", isToken(name) ? name.c_str() : "(not a field name)");
			continue;
		}

		// Field names are case-insensitive: a later piece replaces the value.
		bool replaced = false;
		for (auto &field : fields)
		{
			if (strcasecmp(field.first.c_str(), name.c_str()) == 0)
			{
				// The field keeps its place in the order but takes the later spelling: Accept:a
				// then accept:b leaves accept:b.
				field = {name, value};
				replaced = true;
			}
		}
		if (!replaced)
			fields.push_back({name, value});
	}
	return fields;
}

void Zhttps::initService()
{
	std::unique_ptr<Responses> fresh(new Responses);
	// Declared outside the locked block, so the former responses are freed after the mutex is
	// released. Body pointers handed out earlier end with them.
	std::unique_ptr<Responses> old;
	{
		std::lock_guard<std::mutex> lock(mutex);
		old = std::move(responses);
		responses = std::move(fresh);
	}
}

int Zhttps::createRequest(const std::string &url, const std::string &headers)
{
	std::shared_ptr<ZRequest> request = ZRequestManager::shared().createRequestWithType(REQUEST_HTTPS);
	if (!request)
		return -1;

	UrlSession::shared().dataTask(url, parseHeaders(headers), [this, request, url](const UrlSessionResult &result) {
		// Only transport errors count as failed; an HTTP status such as 404 takes the path below
		// and is stored like any other.
		if (result.failed)
		{
			// The message is kept with the request: no query in it either.
			char message[64];
			snprintf(message, sizeof(message), "code:%i url:", result.errorCode);
			std::string text = message + redactURL(url);
			request->setErrorCode(ERROR_HTTPS, text);
			zlog(COMPLETION_SIGNATURE, "HTTPS error: %s", text.c_str());
			return;
		}

		// Stored before decPending, so a script that sees the request finish finds the response
		// already there.
		Response response = {result.statusCode, result.headers, std::make_shared<const std::string>(result.body)};
		{
			std::lock_guard<std::mutex> lock(mutex);
			if (responses)
				(*responses)[request->getKey()] = std::move(response);
		}
		request->decPending();
	});
	return request->getId();
}

void Zhttps::deleteResponse(int id)
{
	std::string key = ZRequest::keyForId(id);
	// Declared before the lock and so destroyed after it: a large body is freed with the mutex
	// already released.
	Response removed;
	std::lock_guard<std::mutex> lock(mutex);
	if (!responses)
		return;
	auto it = responses->find(key);
	if (it != responses->end())
	{
		removed = std::move(it->second);
		responses->erase(it);
	}
}

int Zhttps::getResponseCode(int id)
{
	std::lock_guard<std::mutex> lock(mutex);
	if (!responses)
		return -1;
	auto it = responses->find(ZRequest::keyForId(id));
	return it == responses->end() ? -1 : it->second.statusCode;
}

std::string Zhttps::getResponseHeaders(int id)
{
	std::lock_guard<std::mutex> lock(mutex);
	if (!responses)
		return "";
	auto it = responses->find(ZRequest::keyForId(id));
	if (it == responses->end())
		return "";
	std::string text;
	for (const auto &field : it->second.headers)
		text += field.first + ":" + field.second + "\n";
	return text;
}

const std::string *Zhttps::getResponseData(int id)
{
	std::lock_guard<std::mutex> lock(mutex);
	if (!responses)
		return nullptr;
	auto it = responses->find(ZRequest::keyForId(id));
	return it == responses->end() ? nullptr : it->second.body.get();
}

} // platform
} // dido

using namespace dido::platform;

DIDO_EXPORT bool zhttps_init_service(void)
{
	return exported("zhttps_init_service", true, []() {
		Zhttps::shared().initService();
		return true;
	});
}

DIDO_EXPORT int zhttps_get_request_status(int id)
{
	return exported("zhttps_get_request_status", -1, [id]() { return (int) ZRequestManager::shared().getRequestStatus(id); });
}

DIDO_EXPORT void zhttps_delete_request(int id)
{
	exportedVoid("zhttps_delete_request", [id]() {
		ZRequestManager::shared().deleteRequest(id);
		Zhttps::shared().deleteResponse(id);
	});
}

DIDO_EXPORT void zhttps_delete_https_response(int id)
{
	exportedVoid("zhttps_delete_https_response", [id]() { Zhttps::shared().deleteResponse(id); });
}

DIDO_EXPORT int zhttps_create_request_https(const char *first, const char *url, const char *headers)
{
	return exported("zhttps_create_request_https", -1, [=]() {
		// Null texts are taken as empty: the request then fails as a bad URL.
		return Zhttps::shared().createRequest(text(url), text(headers));
	});
}

DIDO_EXPORT int zhttps_get_https_response_code(int id)
{
	return exported("zhttps_get_https_response_code", -1, [id]() { return Zhttps::shared().getResponseCode(id); });
}

DIDO_EXPORT const char *zhttps_get_https_response_headers(int id)
{
	// One holder per thread, so a call on one thread leaves the text returned on another alone.
	static thread_local ReturnedText text;
	return exported("zhttps_get_https_response_headers", "", [id]() { return text.set(Zhttps::shared().getResponseHeaders(id)); });
}

DIDO_EXPORT const void *zhttps_get_https_response_data(int id, size_t *len)
{
	return exported("zhttps_get_https_response_data", (const void *) "", [id, len]() -> const void * {
		const std::string *body = Zhttps::shared().getResponseData(id);
		if (body == nullptr)
			return "";
		// A null length pointer is not written through.
		if (len != nullptr)
			*len = body->size();
		// No copy is made: the pointer leads into the stored body, so the response must not be
		// deleted, nor the service initialised again, while the caller reads it.
		return body->data();
	});
}
