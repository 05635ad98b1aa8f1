// The HTTPS session opens libcurl on its first request, not at start, and
// says why each request fails when the library cannot be opened.
#include "services/zhttps/UrlSession.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

using namespace dido::platform;

namespace
{

bool libcurlMapped()
{
	std::ifstream maps("/proc/self/maps");
	std::string line;
	while (std::getline(maps, line))
	{
		if (line.find("libcurl") != std::string::npos)
			return true;
	}
	return false;
}

// The result of one request, waited for.
struct Answer
{
	std::mutex mutex;
	std::condition_variable cv;
	bool done = false;
	UrlSessionResult result;
	std::thread::id thread;

	std::function<void(const UrlSessionResult &)> completion()
	{
		return [this](const UrlSessionResult &r) {
			std::lock_guard<std::mutex> lock(mutex);
			result = r;
			thread = std::this_thread::get_id();
			done = true;
			cv.notify_all();
		};
	}

	bool wait()
	{
		std::unique_lock<std::mutex> lock(mutex);
		return cv.wait_for(lock, std::chrono::seconds(30), [this] { return done; });
	}
};

} // anonymous

TEST(UrlSession, LibcurlIsOpenedByTheFirstRequest)
{
	EXPECT_FALSE(libcurlMapped());
	Answer answer;
	// Refused before any transfer, answered on the session's thread.
	UrlSession::shared().dataTask("not a url", {}, answer.completion());
	ASSERT_TRUE(answer.wait());
	EXPECT_TRUE(answer.result.failed);
	EXPECT_EQ(answer.result.errorCode, -1000);
	EXPECT_TRUE(libcurlMapped());
}

TEST(UrlSession, WithoutTheLibraryEveryRequestFailsSayingWhy)
{
	UrlSession *session = UrlSession::newSession("libcurl-not-installed.so.9");
	Answer answer;
	session->dataTask("https://127.0.0.1/", {}, answer.completion());
	ASSERT_TRUE(answer.wait());
	EXPECT_NE(answer.thread, std::this_thread::get_id());
	EXPECT_TRUE(answer.result.failed);
	EXPECT_NE(answer.result.errorDescription.find("HTTPS requests need libcurl-not-installed.so.9, which could not be loaded"),
		std::string::npos) << answer.result.errorDescription;
	delete session;
}
