// The request registry, the dispatch queues, the cloud cache, the ads and messaging under ThreadSanitizer.
#include "../../unit/platform/requests_tests.inc"
#include "../../unit/platform/dispatch_tests.inc"

#include "services/dido_services.h"
#include "services/runtime/Answers.h"
#include "services/runtime/Dispatch.h"
#include "services/runtime/Events.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

// Pushes, refreshes, outside-change refreshes and reads of the cloud cache at once.
TEST(CloudRaces, PushesAndRefreshesFromManyThreads)
{
	char home[] = "/tmp/dido-tsan-cloud-XXXXXX";
	ASSERT_NE(mkdtemp(home), nullptr);
	setenv("DIDO_APP_HOME", home, 1);
	ASSERT_TRUE(zcloud_initialize());
	ASSERT_TRUE(zcloud_initialize());

	std::vector<std::thread> threads;
	for (int w = 0; w < 4; w++)
	{
		threads.emplace_back([w]() {
			for (int i = 0; i < 25; i++)
			{
				std::string key = "slot_" + std::to_string((w + i) % 3);
				zcloud_create_request_push_slot(key.c_str(), 0, std::to_string(i).c_str(), false);
				zcloud_create_request_sync_slots("slot_0,slot_1,slot_2", "slot_1");
				if (i % 5 == 0)
					zcloud_create_request_delete_file("slot_2");
			}
		});
	}
	for (int i = 0; i < 200; i++)
	{
		zcloud_get_cached_file("slot_0");
		zcloud_get_last_sync();
	}
	for (std::thread &t : threads)
		t.join();
	ASSERT_TRUE(waitIdle(30));
	int id = zcloud_create_request_sync_slots("slot_0", "");
	ASSERT_TRUE(waitIdle(30));
	EXPECT_EQ(zcloud_get_request_status(id), 0);
}

// The ads service set up with a unit id, in an app home of its own.
class AdsRaces : public ::testing::Test
{
protected:
	void SetUp() override
	{
		char home[] = "/tmp/dido-tsan-ads-XXXXXX";
		ASSERT_NE(mkdtemp(home), nullptr);
		setenv("DIDO_APP_HOME", home, 1);
		zadmob_set_service_param("admob_unitid", "fake-unit-id-0000");
		ASSERT_TRUE(zadmob_init_service());
		ASSERT_TRUE(waitIdle(30));
	}
};

// Ads loaded, shown, rewarded and closed on the queues while the script's
// thread caches, shows and polls.
TEST_F(AdsRaces, ShowsRewardsAndClosesWhilePolled)
{
	std::vector<int> ids;
	for (int i = 0; i < 40; i++)
	{
		const char *type = i % 3 == 0 ? "interstitial" : "rewarded";
		zadmob_cache_video_ad(type);
		for (int k = 0; k < 200 && !zadmob_has_video_ad(type); k++)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		int id = zadmob_create_request_show_video_ad(type);
		if (i % 3 != 0)
			ids.push_back(id);
		// Polled until its ad closed, so the next cache loads a new one.
		while (zadmob_has_video_ad(type))
		{
			for (int polled : ids)
				zadmob_get_request_status(polled);
		}
	}
	ASSERT_TRUE(waitIdle(30));
	// Watched to the end, every rewarded presentation was paid once.
	for (int id : ids)
		EXPECT_EQ(zadmob_get_request_status(id), 0) << id;
}

// Two threads show the one held ad at once: the client presents one and
// refuses the other, and each request reports its own presentation.
TEST_F(AdsRaces, TwoThreadsShowingOneAdEachGetTheirOwnOutcome)
{
	for (int i = 0; i < 30; i++)
	{
		zadmob_cache_video_ad("rewarded");
		for (int k = 0; k < 2000 && !zadmob_has_video_ad("rewarded"); k++)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		ASSERT_TRUE(zadmob_has_video_ad("rewarded"));

		std::atomic<int> ready{0};
		int ids[2] = {-1, -1};
		std::vector<std::thread> threads;
		for (int &id : ids)
			threads.emplace_back([&ready, &id]() {
				ready++;
				while (ready < 2)
					std::this_thread::yield();
				id = zadmob_create_request_show_video_ad("rewarded");
			});
		for (std::thread &t : threads)
			t.join();
		ASSERT_TRUE(waitIdle(30));

		// The one presented first is watched to the end; the other is refused.
		// A thread that came after the close found nothing held (a slow machine).
		int first = std::min(ids[0], ids[1]), second = std::max(ids[0], ids[1]);
		ASSERT_GE(second, 0);
		if (first < 0)
		{
			EXPECT_EQ(zadmob_get_request_status(second), 0) << "round " << i;
			zadmob_delete_request(second);
			continue;
		}
		EXPECT_EQ(zadmob_get_request_status(first), 0) << "round " << i;
		EXPECT_EQ(zadmob_get_request_status(second), 9501) << "round " << i;
		zadmob_delete_request(first);
		zadmob_delete_request(second);
	}
}

// Token reports on the queues while the script's thread reads the token and resolves links.
TEST(MessagingRaces, TokensArriveWhileRead)
{
	char home[] = "/tmp/dido-tsan-messaging-XXXXXX";
	ASSERT_NE(mkdtemp(home), nullptr);
	setenv("DIDO_APP_HOME", home, 1);
	ASSERT_TRUE(zfb_m_init_service());
	ASSERT_TRUE(waitIdle(30));
	for (int i = 0; i < 100; i++)
	{
		dido::platform::Answer event;
		std::string error;
		ASSERT_TRUE(dido::platform::parseAnswers("return {type = 'messaging_token', token = 'fake-token-" + std::to_string(i) + "'}", event, error));
		dido::platform::deliverEvent(event);
		zfb_m_get_messaging_token();
		zfb_dl_check_link("fakegame://open?link=https%3A%2F%2Fgame.test%2F");
		zfb_dl_get_deep_link();
	}
	ASSERT_TRUE(waitIdle(30));
	const char *token = zfb_m_get_messaging_token();
	ASSERT_NE(token, nullptr);
	EXPECT_EQ(std::string(token).compare(0, 11, "fake-token-"), 0) << token;
}
