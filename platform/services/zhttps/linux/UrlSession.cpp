#include "services/zhttps/UrlSession.h"
#include "services/runtime/Answers.h"
#include "services/runtime/Stores.h"
#include "foundation/log.h"
#include "common/threads.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <strings.h>
#include <thread>
#include <vector>

namespace dido
{
namespace platform
{

namespace
{

typedef std::chrono::steady_clock Clock;

// libcurl is opened on the first request, not at every start: few games make
// one, and it brings some thirty libraries of its own. Each libcurl function
// this file calls is one of these pointers, named as the library names it
// (they hide the header's declarations here), set once the library is open.
#define DIDO_CURL_FUNCTIONS(X) \
	X(curl_global_init) X(curl_multi_init) X(curl_multi_setopt) X(curl_multi_add_handle) \
	X(curl_multi_remove_handle) X(curl_multi_perform) X(curl_multi_info_read) X(curl_multi_poll) \
	X(curl_multi_wakeup) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_getinfo) X(curl_easy_cleanup) \
	X(curl_easy_strerror) X(curl_easy_nextheader) X(curl_slist_append) X(curl_slist_free_all)

#define DIDO_CURL_POINTER(name) decltype(&::name) name = nullptr;
DIDO_CURL_FUNCTIONS(DIDO_CURL_POINTER)
#undef DIDO_CURL_POINTER

// Opens the library and, the first time, sets the pointers from it; false
// with the reason otherwise (the pointers then stay as they were).
bool loadCurl(const char *library, std::string &error)
{
	void *handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
	if (handle == nullptr)
	{
		const char *why = dlerror();
		error = std::string("HTTPS requests need ") + library + ", which could not be loaded: " + (why != nullptr ? why : "unknown error");
		return false;
	}
	if (curl_global_init != nullptr)
		return true;
	struct Entry
	{
		const char *name;
		void *address;
	};
	Entry entries[] = {
#define DIDO_CURL_ENTRY(name) {#name, dlsym(handle, #name)},
		DIDO_CURL_FUNCTIONS(DIDO_CURL_ENTRY)
#undef DIDO_CURL_ENTRY
	};
	for (const Entry &e : entries)
	{
		if (e.address == nullptr)
		{
			error = std::string("HTTPS requests need ") + library + ", which has no " + e.name;
			dlclose(handle);
			return false;
		}
	}
	const Entry *e = entries;
#define DIDO_CURL_SET(name) name = (decltype(name)) (e++)->address;
	DIDO_CURL_FUNCTIONS(DIDO_CURL_SET)
#undef DIDO_CURL_SET
	return true;
}

// What the device's session would allow a body to grow to before memory runs out.
const size_t DEFAULT_MAX_BODY = 64 << 20;
const double DEFAULT_TIMEOUT_S = 60;
// Longer than any session waits (about 24 days), and still a long in milliseconds.
const double MAX_TIMEOUT_S = 2147483.0;

// The platform's URL error codes, for the error messages.
int urlErrorCode(CURLcode code)
{
	switch (code)
	{
	case CURLE_UNSUPPORTED_PROTOCOL: return -1002; // unsupported URL
	case CURLE_URL_MALFORMAT: return -1000;        // bad URL
	case CURLE_COULDNT_RESOLVE_HOST: return -1003; // cannot find host
	case CURLE_COULDNT_CONNECT: return -1004;      // cannot connect to host
	case CURLE_OPERATION_TIMEDOUT: return -1001;   // timed out
	case CURLE_TOO_MANY_REDIRECTS: return -1007;
	case CURLE_GOT_NOTHING:
	case CURLE_RECV_ERROR:
	case CURLE_SEND_ERROR: return -1005;           // connection lost
	case CURLE_PEER_FAILED_VERIFICATION: return -1202; // untrusted server certificate
	case CURLE_SSL_CONNECT_ERROR: return -1200;    // secure connection failed
	case CURLE_WRITE_ERROR: return -1103;          // data length exceeds maximum
	default: return -1;
	}
}

struct Transfer
{
	CURL *easy = nullptr;
	curl_slist *headers = nullptr;
	std::string body;
	size_t maxBody = DEFAULT_MAX_BODY;
	bool tooBig = false;
	// The device's time-out is one of idleness: it starts again with every byte.
	Clock::duration timeout{};
	Clock::time_point lastActivity;
	std::function<void(const UrlSessionResult &)> completion;
	char error[CURL_ERROR_SIZE] = {0};
};

size_t writeBody(char *data, size_t size, size_t count, void *userdata)
{
	Transfer *t = static_cast<Transfer *>(userdata);
	size_t n = size * count;
	t->lastActivity = Clock::now();
	if (t->body.size() + n > t->maxBody)
	{
		t->tooBig = true;
		return 0; // ends the transfer with a write error
	}
	t->body.append(data, n);
	return n;
}

size_t readHeader(char *, size_t size, size_t count, void *userdata)
{
	static_cast<Transfer *>(userdata)->lastActivity = Clock::now();
	return size * count;
}

// The answers' cap in bytes; a negative or non-number keeps the default.
size_t maxBodyAnswer(double bytes)
{
	if (!(bytes >= 0))
		return DEFAULT_MAX_BODY;
	return bytes < (double) SIZE_MAX ? (size_t) bytes : SIZE_MAX;
}

// The answers' time-out in seconds, fractions kept; anything but a positive
// number keeps the default.
double timeoutAnswer(double seconds)
{
	if (!(seconds > 0))
		return DEFAULT_TIMEOUT_S;
	return std::min(seconds, MAX_TIMEOUT_S);
}

// The system's CAs, plus the one DIDO_HTTPS_CA_FILE names (for a test's own
// server): one file written once under the app's caches, so libcurl parses
// it once and keeps it for every connection; empty for the system's own.
std::string trustedCAFile()
{
	const char *extra = getenv("DIDO_HTTPS_CA_FILE");
	std::string more, pem;
	if (extra == nullptr || *extra == '\0' || !readFile(extra, more))
		return "";
	readFile("/etc/ssl/certs/ca-certificates.crt", pem);
	std::string path = appHomePath("Library/Caches/https-trusted-cas.pem");
	if (!writeFileAtomically(path, pem + "\n" + more))
		return "";
	return path;
}

// URLs the session refuses before any transfer: the device's parser takes only ASCII without blanks.
bool plausibleURL(const std::string &url)
{
	if (url.empty())
		return false;
	for (unsigned char c : url)
	{
		if (c <= 0x20 || c >= 0x7F)
			return false;
	}
	return true;
}

class CurlSession : public UrlSession
{
public:
	CurlSession()
	{
		curl_global_init(CURL_GLOBAL_DEFAULT);
		multi = curl_multi_init();
		// Idle connections are kept for reuse however few transfers run at a
		// time (libcurl's own limit follows the number of running transfers,
		// so a burst added one by one would lose them and shake hands again).
		curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, 128L);
		caFile = trustedCAFile();
		// libcurl has just set up OpenSSL, whose own exit handler tears it
		// down: the engine's, installed again after it, ends this thread first.
		exitStop = std::make_unique<thread::ExitStop>([this]() { stop(); });
		thread::ExitStop::installHandler();
		std::thread([this]() { run(); }).detach();
	}

	void dataTask(const std::string &url, const HeaderFields &headers,
		std::function<void(const UrlSessionResult &)> completion) override
	{
		Transfer *t = new Transfer;
		t->completion = std::move(completion);
		const Answer &https = answers()["https"];
		t->maxBody = maxBodyAnswer(https["max_body_bytes"].num((double) DEFAULT_MAX_BODY));
		double timeout = timeoutAnswer(https["timeout_s"].num(DEFAULT_TIMEOUT_S));
		t->timeout = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));

		if (!plausibleURL(url))
		{
			// Answered on the session's thread like any other failure.
			std::lock_guard<std::mutex> lock(mutex);
			refused.push_back(t);
		}
		else
		{
			t->easy = curl_easy_init();
			CURL *e = t->easy;
			curl_easy_setopt(e, CURLOPT_URL, url.c_str());
			curl_easy_setopt(e, CURLOPT_PRIVATE, t);
			curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
			curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
			curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
			curl_easy_setopt(e, CURLOPT_MAXREDIRS, 16L);
			curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
			curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
			// The handshake's bytes are not seen here, so libcurl times the
			// connection (in place of its own limit); the transfer loop times
			// the quiet from the start and after every byte.
			curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, (long) std::ceil(timeout * 1000));
			curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
			curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
			if (!caFile.empty())
				curl_easy_setopt(e, CURLOPT_CAINFO, caFile.c_str());
			// Without a CA folder libcurl keeps the parsed CAs for the whole
			// session; with one it parses the bundle again on every connection,
			// on this one thread, so a burst of requests stalls on it. The
			// bundle holds every CA the folder does.
			curl_easy_setopt(e, CURLOPT_CAPATH, (const char *) nullptr);
			curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
			curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
			curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, readHeader);
			curl_easy_setopt(e, CURLOPT_HEADERDATA, t);
			curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
			for (const auto &field : headers)
			{
				// "Name:" would remove a field in libcurl; "Name;" sends it empty.
				std::string line = field.second.empty() ? field.first + ";" : field.first + ": " + field.second;
				t->headers = curl_slist_append(t->headers, line.c_str());
			}
			curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
			std::lock_guard<std::mutex> lock(mutex);
			pending.push_back(t);
		}
		curl_multi_wakeup(multi);
	}

private:
	void finish(Transfer *t, CURLcode code)
	{
		UrlSessionResult result;
		if (t->easy == nullptr)
		{
			result.failed = true;
			result.errorCode = -1000;
			result.errorDescription = "bad URL";
		}
		else if (code != CURLE_OK)
		{
			result.failed = true;
			result.errorCode = urlErrorCode(code);
			result.errorDescription = t->error[0] != '\0' ? t->error : curl_easy_strerror(code);
		}
		else
		{
			long status = 0;
			curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
			result.statusCode = (int) status;
			// The final response's fields only (not those of redirects on the way).
			curl_header *h = nullptr;
			while ((h = curl_easy_nextheader(t->easy, CURLH_HEADER, -1, h)) != nullptr)
			{
				bool merged = false;
				for (auto &field : result.headers)
				{
					if (strcasecmp(field.first.c_str(), h->name) == 0)
					{
						field.second += std::string(", ") + h->value;
						merged = true;
					}
				}
				if (!merged)
					result.headers.push_back({h->name, h->value});
			}
			result.body = std::move(t->body);
		}

		if (t->easy != nullptr)
		{
			auto it = std::find(active.begin(), active.end(), t);
			*it = active.back();
			active.pop_back();
			curl_multi_remove_handle(multi, t->easy);
			curl_easy_cleanup(t->easy);
		}
		curl_slist_free_all(t->headers);
		std::function<void(const UrlSessionResult &)> completion = std::move(t->completion);
		delete t;
		completion(result);
	}

	// For the exit: waits for the thread to leave its loop, also when it has
	// not started yet.
	void stop()
	{
		stopping = true;
		curl_multi_wakeup(multi);
		std::unique_lock<std::mutex> lock(mutex);
		ended.wait(lock, [this]() { return !running; });
	}

	void run()
	{
		while (!stopping)
		{
			std::deque<Transfer *> starting, failing;
			{
				std::lock_guard<std::mutex> lock(mutex);
				starting.swap(pending);
				failing.swap(refused);
			}
			for (Transfer *t : starting)
			{
				t->lastActivity = Clock::now();
				active.push_back(t);
				curl_multi_add_handle(multi, t->easy);
			}
			for (Transfer *t : failing)
				finish(t, CURLE_URL_MALFORMAT);

			int running = 0;
			curl_multi_perform(multi, &running);
			CURLMsg *msg;
			int left;
			while ((msg = curl_multi_info_read(multi, &left)) != nullptr)
			{
				if (msg->msg != CURLMSG_DONE)
					continue;
				Transfer *t = nullptr;
				curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, (char **) &t);
				finish(t, msg->data.result);
			}

			// A transfer quiet for its whole time-out has timed out; the poll
			// wakes in time for the next one due.
			Clock::time_point now = Clock::now();
			Clock::time_point next = now + std::chrono::seconds(1);
			for (size_t i = 0; i < active.size();)
			{
				Clock::time_point due = active[i]->lastActivity + active[i]->timeout;
				if (due <= now)
				{
					finish(active[i], CURLE_OPERATION_TIMEDOUT); // takes it out of active
					continue;
				}
				next = std::min(next, due);
				i++;
			}
			auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now) + std::chrono::milliseconds(1);
			curl_multi_poll(multi, nullptr, 0, (int) wait.count(), nullptr);
		}

		// Parked, not ended, for the rest of the exit: ending would free its
		// OpenSSL state beside OpenSSL's own teardown.
		std::unique_lock<std::mutex> lock(mutex);
		running = false;
		ended.notify_all();
		ended.wait(lock, []() { return false; });
	}

	CURLM *multi;
	std::string caFile;
	std::mutex mutex;
	std::deque<Transfer *> pending;
	std::deque<Transfer *> refused;
	std::vector<Transfer *> active; // the transfer thread's own
	std::atomic<bool> stopping{false};
	// Guarded by mutex.
	bool running = true;
	std::condition_variable ended;
	std::unique_ptr<thread::ExitStop> exitStop;
};

// Without libcurl every request fails, saying why, on a thread of its own
// as the real session answers.
class UnavailableSession : public UrlSession
{
public:
	explicit UnavailableSession(const std::string &why) : why(why)
	{
		NSLog("%s", why.c_str());
	}

	void dataTask(const std::string &, const HeaderFields &, std::function<void(const UrlSessionResult &)> completion) override
	{
		UrlSessionResult result;
		result.failed = true;
		result.errorCode = -1;
		result.errorDescription = why;
		std::thread([result, completion]() { completion(result); }).detach();
	}

private:
	std::string why;
};

} // anonymous

UrlSession *UrlSession::newSession(const char *library)
{
	// The pointers are the process's, set under this lock before any session
	// thread starts.
	static std::mutex mutex;
	std::lock_guard<std::mutex> lock(mutex);
	std::string error;
	if (!loadCurl(library, error))
		return new UnavailableSession(error);
	return new CurlSession;
}

UrlSession &UrlSession::shared()
{
	static UrlSession *session = newSession(DIDO_LIBCURL_SONAME);
	return *session;
}

} // platform
} // dido
