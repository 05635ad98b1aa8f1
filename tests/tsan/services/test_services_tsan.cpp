// The request registry, the dispatch queues and the cloud cache under ThreadSanitizer.
#include "../../unit/platform/requests_tests.inc"
#include "../../unit/platform/dispatch_tests.inc"

#include "services/dido_services.h"
#include "services/runtime/Dispatch.h"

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
