/*
 * Checks how notifications from the audio session and the application become pauseContext and
 * resumeContext calls on the registered audio module. The fixture registers a FakeAudio and then
 * installs the handler; tests post through the hooks and read the fake's counters straight after,
 * so they rely on the calls being made before the post returns. The counters are atomic because
 * the last test posts from two threads.
 */
#include "modules/audio/null/Audio.h"
#include "modules/audio/interruptions.h"
#include "testhooks.h"
#include "avfoundation/audiosession.h"
#include "foundation/notifications.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace dido;

namespace
{

// Stands in for the audio module: counts the calls and notices overlapping ones.
class FakeAudio : public audio::null::Audio
{
public:
	const char *getName() const override { return "dido.audio.fake"; }

	void pauseContext() override { enter(); pauses++; leave(); }
	void resumeContext() override { enter(); resumes++; leave(); }

	std::atomic<int> pauses{0};
	std::atomic<int> resumes{0};
	std::atomic<int> overlaps{0};

private:
	void enter()
	{
		// exchange() returns the old value: true means another call is still between enter() and
		// leave().
		if (busy.exchange(true))
			overlaps++;
		// Gives another thread the chance to come in while busy is set; otherwise the calls are so
		// short that an overlap would hardly ever show.
		std::this_thread::yield();
	}
	void leave() { busy = false; }

	std::atomic<bool> busy{false};
};

struct AudioSessionTest : public ::testing::Test
{
	void SetUp() override
	{
		// A module left registered by an earlier test would receive the calls in place of the
		// fake.
		ASSERT_EQ(Module::instances[Module::MODULE_AUDIO].load(), nullptr);
		audio = new FakeAudio();
		Module::registerInstance(audio);
		audio::initAudioSessionInterruptionHandler();
	}

	void TearDown() override
	{
		// The handler goes first, so no notification can reach it while the module is being
		// released.
		audio::destroyAudioSessionInterruptionHandler();
		if (audio != nullptr)
			audio->release();
	}

	// Drops the audio module; its destructor clears the registry slot.
	void dropAudio()
	{
		audio->release();
		audio = nullptr;
	}

	// Null again after dropAudio(), which keeps TearDown from releasing it twice.
	FakeAudio *audio = nullptr;
};

} // anonymous

TEST_F(AudioSessionTest, InterruptionPausesAndItsEndResumes)
{
	ios::test::postAudioInterruption(1);
	EXPECT_EQ(audio->pauses, 1);
	EXPECT_EQ(audio->resumes, 0);

	ios::test::postAudioInterruption(0);
	EXPECT_EQ(audio->pauses, 1);
	EXPECT_EQ(audio->resumes, 1);

	// Any type but "began" counts as ended.
	ios::test::postAudioInterruption(7);
	EXPECT_EQ(audio->resumes, 2);

	// So does an interruption without a type.
	notifications::NotificationCenter::defaultCenter().post(notifications::AVAudioSessionInterruptionNotification);
	EXPECT_EQ(audio->resumes, 3);
	EXPECT_EQ(audio->pauses, 1);
}

TEST_F(AudioSessionTest, BecomingActiveResumes)
{
	ios::test::postAudioInterruption(1);
	// Both notifications can arrive on return; each resumes.
	ios::test::postApplicationWillEnterForeground();
	ios::test::postApplicationBecameActive();
	EXPECT_EQ(audio->pauses, 1);
	// Resumes aren't paired with pauses: one pause is followed by two.
	EXPECT_EQ(audio->resumes, 2);
}

TEST_F(AudioSessionTest, WithoutAudioModuleOnlyLogs)
{
	dropAudio();

	::testing::internal::CaptureStderr();
	ios::test::postAudioInterruption(1);
	ios::test::postApplicationBecameActive();
	std::string log = ::testing::internal::GetCapturedStderr();
	// The whole text is compared, so a missing, repeated or reordered message fails too.
	EXPECT_EQ(log,
		"DidoAudioInterruptionListener could not get dido audio module\n"
		"ERROR:could not get dido audio module\n");
}

TEST_F(AudioSessionTest, DestroyedHandlerHearsNothing)
{
	audio::destroyAudioSessionInterruptionHandler();
	ios::test::postAudioInterruption(1);
	ios::test::postApplicationBecameActive();
	ios::test::postApplicationWillEnterForeground();
	EXPECT_EQ(audio->pauses, 0);
	EXPECT_EQ(audio->resumes, 0);

	// Registering twice does not call twice.
	audio::initAudioSessionInterruptionHandler();
	audio::initAudioSessionInterruptionHandler();
	ios::test::postAudioInterruption(1);
	EXPECT_EQ(audio->pauses, 1);
}

TEST_F(AudioSessionTest, InterruptionsAndActivationsNeverOverlap)
{
	const int n = 2000;
	std::thread session([&]() {
		for (int i = 0; i < n; i++)
			ios::test::postAudioInterruption(i % 2 == 0 ? 1 : 0);
	});
	for (int i = 0; i < n; i++)
		ios::test::postApplicationBecameActive();
	session.join();

	// Even rounds pause and odd ones resume: 1000 each. The activations add 2000 resumes, 3000 in
	// all, so a lost call shows as well as an overlapping one.
	EXPECT_EQ(audio->pauses, n / 2);
	EXPECT_EQ(audio->resumes, n / 2 + n);
	EXPECT_EQ(audio->overlaps, 0);
}
