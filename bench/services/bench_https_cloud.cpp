// HTTPS requests through the service beside the same requests on a raw
// libcurl multi handle, against one loopback server (bench/services/https.sh
// starts it and sets BENCH_HTTPS_URL); and a cloud-save push with its
// synchronize beside writing the same bytes to a file.
#include "services/dido_services.h"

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

typedef std::chrono::steady_clock Clock;

double seconds(Clock::time_point since)
{
	return std::chrono::duration<double>(Clock::now() - since).count();
}

const int REQUESTS = 100;

size_t discard(char *, size_t size, size_t count, void *userdata)
{
	static_cast<std::string *>(userdata)->append(size * count, 'x');
	return size * count;
}

// The raw side: one multi handle, the same verification and protocol settings.
void curlMulti(const std::string &url, const char *ca)
{
	CURLM *multi = curl_multi_init();
	std::vector<CURL *> handles;
	std::vector<std::string> bodies(REQUESTS);
	for (int i = 0; i < REQUESTS; i++)
	{
		CURL *e = curl_easy_init();
		curl_easy_setopt(e, CURLOPT_URL, url.c_str());
		curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
		curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
		curl_easy_setopt(e, CURLOPT_CAINFO, ca);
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
	for (CURL *e : handles)
	{
		curl_multi_remove_handle(multi, e);
		curl_easy_cleanup(e);
	}
	curl_multi_cleanup(multi);
}

void service(const std::string &url)
{
	std::vector<int> ids;
	for (int i = 0; i < REQUESTS; i++)
		ids.push_back(zhttps_create_request_https(nullptr, url.c_str(), "Accept: */*"));
	for (int id : ids)
	{
		while (zhttps_get_request_status(id) == 1)
			std::this_thread::sleep_for(std::chrono::microseconds(200));
		zhttps_delete_request(id);
	}
}

void BM_Https100Concurrent(benchmark::State &state)
{
	const char *url = getenv("BENCH_HTTPS_URL");
	const char *ca = getenv("DIDO_HTTPS_CA_FILE");
	if (url == nullptr || ca == nullptr)
	{
		state.SkipWithError("run through bench/services/https.sh (BENCH_HTTPS_URL, DIDO_HTTPS_CA_FILE)");
		return;
	}
	zhttps_init_service();
	service(url); // warm: the session's thread and its CA list

	double engine = 0, baseline = 0;
	for (auto _ : state)
	{
		Clock::time_point start = Clock::now();
		service(url);
		engine += seconds(start);

		start = Clock::now();
		curlMulti(url, ca);
		baseline += seconds(start);
	}
	state.counters["service_ms"] = benchmark::Counter(engine * 1000 / state.iterations());
	state.counters["curl_multi_ms"] = benchmark::Counter(baseline * 1000 / state.iterations());
	state.counters["ratio"] = benchmark::Counter(engine / baseline);
}
BENCHMARK(BM_Https100Concurrent)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_CloudPushAndSynchronize(benchmark::State &state)
{
	char home[] = "/tmp/dido-bench-cloud-XXXXXX";
	if (mkdtemp(home) == nullptr)
	{
		state.SkipWithError("no temporary folder");
		return;
	}
	setenv("DIDO_APP_HOME", home, 1);
	if (!zcloud_initialize())
	{
		state.SkipWithError("the cloud store did not start");
		return;
	}
	const std::string value(state.range(0), 's');
	const std::string file = std::string(home) + "/plain.txt";

	double engine = 0, baseline = 0;
	int n = 0;
	for (auto _ : state)
	{
		std::string key = "slot_" + std::to_string(n++ % 3);
		Clock::time_point start = Clock::now();
		int id = zcloud_create_request_push_slot(key.c_str(), 0, value.c_str(), false);
		while (zcloud_get_request_status(id) == 1)
			std::this_thread::sleep_for(std::chrono::microseconds(50));
		zcloud_delete_request(id);
		engine += seconds(start);

		// The least a durable save can do: the bytes, synced, renamed into place.
		start = Clock::now();
		std::string temp = file + ".tmp";
		int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		if (write(fd, value.data(), value.size()) != (ssize_t) value.size())
			state.SkipWithError("write failed");
		fsync(fd);
		close(fd);
		rename(temp.c_str(), file.c_str());
		baseline += seconds(start);
	}
	state.counters["push_ms"] = benchmark::Counter(engine * 1000 / state.iterations());
	state.counters["file_ms"] = benchmark::Counter(baseline * 1000 / state.iterations());
	state.counters["ratio"] = benchmark::Counter(engine / baseline);
}
BENCHMARK(BM_CloudPushAndSynchronize)->Arg(1024)->Arg(64 * 1024)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

} // anonymous
