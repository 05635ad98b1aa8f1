// HTTPS requests through the service beside the same requests on a raw
// libcurl multi handle, against one loopback server (bench/services/https.sh
// starts it and sets BENCH_HTTPS_URL); and a cloud-save push with its
// synchronize beside writing the same bytes to a file.
#include "services/dido_services.h"

#include "compare.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using namespace dido;

size_t discard(char *, size_t size, size_t count, void *userdata)
{
	static_cast<std::string *>(userdata)->append(size * count, 'x');
	return size * count;
}

// The raw side: one multi handle kept across turns (its connections are
// reused, as the service's are), the same verification, protocol and
// connection-cache settings. Returns the body bytes of the answers with status 200.
double curlMulti(const std::string &url, const char *ca, int requests)
{
	static CURLM *multi = [] {
		// As many idle connections kept as the service keeps: a burst past
		// them shakes hands again on both sides.
		CURLM *m = curl_multi_init();
		curl_multi_setopt(m, CURLMOPT_MAXCONNECTS, 128L);
		return m;
	}();
	std::vector<CURL *> handles;
	std::vector<std::string> bodies(requests);
	for (int i = 0; i < requests; i++)
	{
		CURL *e = curl_easy_init();
		curl_easy_setopt(e, CURLOPT_URL, url.c_str());
		curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
		curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
		curl_easy_setopt(e, CURLOPT_CAINFO, ca);
		curl_easy_setopt(e, CURLOPT_CAPATH, (const char *) nullptr);
		curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
		curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
		curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, discard);
		curl_easy_setopt(e, CURLOPT_WRITEDATA, &bodies[i]);
		curl_multi_add_handle(multi, e);
		handles.push_back(e);
	}
	int running = 1;
	while (running > 0)
	{
		curl_multi_perform(multi, &running);
		if (running > 0)
			curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
	}
	double bytes = 0;
	for (int i = 0; i < requests; i++)
	{
		long code = 0;
		curl_easy_getinfo(handles[i], CURLINFO_RESPONSE_CODE, &code);
		bytes += code == 200 ? (double) bodies[i].size() : 0;
		curl_multi_remove_handle(multi, handles[i]);
		curl_easy_cleanup(handles[i]);
	}
	return bytes;
}

// The same through the service; the same count of bytes.
double service(const std::string &url, int requests)
{
	std::vector<int> ids;
	for (int i = 0; i < requests; i++)
		ids.push_back(zhttps_create_request_https(nullptr, url.c_str(), "Accept: */*"));
	double bytes = 0;
	for (int id : ids)
	{
		while (zhttps_get_request_status(id) == 1)
			std::this_thread::sleep_for(std::chrono::microseconds(200));
		size_t len = 0;
		zhttps_get_https_response_data(id, &len);
		bytes += zhttps_get_https_response_code(id) == 200 ? (double) len : 0;
		zhttps_delete_request(id);
	}
	return bytes;
}

// Requests made at once: as many as a game's queued events sent together
// make, and a burst three times that (each on a connection of its own once
// the reused ones are taken).
void BM_HttpsConcurrent(benchmark::State &state)
{
	const int requests = (int) state.range(0);
	const char *url = getenv("BENCH_HTTPS_URL");
	const char *ca = getenv("DIDO_HTTPS_CA_FILE");
	if (url == nullptr || ca == nullptr)
	{
		state.SkipWithError("needs a server: run bench/services/https.sh");
		return;
	}
	zhttps_init_service();
	service(url, requests); // warm: the session's thread, its CA list and connections
	// The same trusted list the service reads: the system's CAs and the test's.
	static std::string trusted = std::string(getenv("DIDO_APP_HOME") ? getenv("DIDO_APP_HOME") : "") + "/Library/Caches/https-trusted-cas.pem";
	if (access(trusted.c_str(), R_OK) == 0)
		ca = trusted.c_str();
	curlMulti(url, ca, requests);

	bench::Figure figure;
	figure.name = "services: " + std::to_string(requests) + " concurrent HTTPS GETs";
	figure.items = requests;
	figure.unit = "GET";
	figure.goal = 1.2;
	figure.turns = 5;
	double engineBytes = 0, rawBytes = 0;
	bench::compare(state, figure, [&] { return bench::timeOf([&] { engineBytes = service(url, requests); }); },
		[&] { return bench::timeOf([&] { rawBytes = curlMulti(url, ca, requests); }); },
		[&] {
			return engineBytes == 0 ? std::string("no answer") : bench::same("body bytes of the answers", engineBytes, rawBytes);
		});
}
DIDO_FIGURE(BM_HttpsConcurrent)->Arg(100)->Arg(300);

void BM_CloudPushAndSynchronize(benchmark::State &state)
{
	static char home[] = "/tmp/dido-bench-cloud-XXXXXX";
	static bool started = mkdtemp(home) != nullptr && setenv("DIDO_APP_HOME", home, 1) == 0 && zcloud_initialize();
	if (!started)
	{
		state.SkipWithError("the cloud store did not start");
		return;
	}
	const std::string value(state.range(0), 's');
	const std::string file = std::string(home) + "/plain.txt";
	int n = 0;

	bench::Figure figure;
	figure.name = "services: cloud push + synchronize, " + std::to_string(state.range(0) / 1024) + " KiB";
	figure.unit = "push";
	// A whole-store rewrite beside the least a durable save can do: shown for what it tells.
	figure.goal = 0;
	// Each side's save succeeded: the push finished (status 0), the file holds the value.
	int pushStatus = -1;
	bool written = false;
	bench::compare(state, figure,
		[&] {
			return bench::timeOf([&] {
				std::string key = "slot_" + std::to_string(n++ % 3);
				int id = zcloud_create_request_push_slot(key.c_str(), 0, value.c_str(), false);
				while ((pushStatus = zcloud_get_request_status(id)) == 1)
					std::this_thread::sleep_for(std::chrono::microseconds(50));
				zcloud_delete_request(id);
			});
		},
		[&] {
			written = false;
			return bench::timeOf([&] {
				std::string temp = file + ".tmp";
				int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
				written = fd >= 0 && write(fd, value.data(), value.size()) == (ssize_t) value.size();
				fsync(fd);
				close(fd);
				rename(temp.c_str(), file.c_str());
			});
		},
		[&] { return bench::same("push status", pushStatus, 0) + (written ? "" : "the file was not written"); });
}
BENCHMARK(BM_CloudPushAndSynchronize)->Arg(1024)->Arg(64 * 1024)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // anonymous
