// The source pool on OpenAL's null device, driven by hand (no AudioPool
// thread): the free list, exhaustion, replays, Sources dropped while they
// play, streams that ran dry, and the module around it (and the one after it).
#include "modules/audio/openal/Audio.h"
#include "modules/audio/openal/Pool.h"
#include "modules/audio/openal/Source.h"
#include "modules/sound/SoundData.h"
#include "modules/sound/lullaby/VorbisDecoder.h"
#include "../sound/sound_fixture.h"
#include "testhooks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <thread>
#include <vector>

using namespace dido;
using audio::openal::Pool;
using audio::openal::Source;

namespace
{

void wait(int ms)
{
	std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Waits (three seconds at most: the mixer runs in real time, and a busy
// machine may be slow) until done() holds.
template <typename F>
bool waitFor(F done)
{
	for (int i = 0; i < 300; i++)
	{
		if (done())
			return true;
		wait(10);
	}
	return done();
}

// A Source that counts its live instances.
class CountingSource : public Source
{
public:
	CountingSource(Pool *pool, sound::SoundData *sd) : Source(pool, sd) { live++; }
	~CountingSource() override { live--; }
	static int live;
};
int CountingSource::live = 0;

struct PoolTest : public ::testing::Test
{
	void SetUp() override
	{
		setenv("ALSOFT_DRIVERS", "null", 0);
		setenv("ALSOFT_LOGLEVEL", "0", 0);
		audio::openal::Output &output = audio::openal::Output::shared();
		bool fresh = false;
		output.open(fresh);
		thread::Lock lock(output.getMutex());
		ASSERT_TRUE(output.makeCurrent());
		pool = new Pool();
	}

	// As the module does when it goes: the playing Sources let go of the pool.
	void TearDown() override
	{
		if (pool != nullptr)
		{
			pool->close();
			pool->release();
		}
	}

	// Silence of the given length, 16-bit mono at 8000 Hz.
	StrongRef<Source> tone(double seconds)
	{
		StrongRef<sound::SoundData> sd(new sound::SoundData((int) (seconds * 8000), 8000, 16, 1), Acquire::NORETAIN);
		return StrongRef<Source>(new Source(pool, sd.get()), Acquire::NORETAIN);
	}

	Pool *pool = nullptr;
};

} // anonymous

TEST_F(PoolTest, FreeListIsFirstInFirstOutAndRunsOut)
{
	int max = pool->getMaxSources();
	ASSERT_GE(max, 4);
	std::vector<StrongRef<Source>> sources;
	for (int i = 0; i < max; i++)
	{
		sources.push_back(tone(30));
		ASSERT_TRUE(sources.back()->play());
	}
	EXPECT_EQ(pool->getSourceCount(), max);
	EXPECT_FALSE(pool->isAvailable());

	StrongRef<Source> extra = tone(30), another = tone(30);
	EXPECT_FALSE(extra->play());
	EXPECT_EQ(pool->getSourceCount(), max);

	// Names come back to the end of the list and leave it in that order.
	ALuint third = sources[3]->getSourceName(), fifth = sources[5]->getSourceName();
	sources[3]->stop();
	sources[5]->stop();
	EXPECT_TRUE(extra->play());
	EXPECT_TRUE(another->play());
	EXPECT_EQ(extra->getSourceName(), third);
	EXPECT_EQ(another->getSourceName(), fifth);

	pool->stop();
	EXPECT_EQ(pool->getSourceCount(), 0);
	EXPECT_TRUE(pool->isAvailable());
}

TEST_F(PoolTest, PlayingAgainDoesNotRestart)
{
	StrongRef<Source> s = tone(30);
	ASSERT_TRUE(s->play());
	waitFor([&]() { return s->tell(audio::Source::UNIT_SAMPLES) > 0.0f; });
	float before = s->tell(audio::Source::UNIT_SAMPLES);
	ASSERT_GT(before, 0.0f);
	EXPECT_TRUE(s->play());
	EXPECT_GE(s->tell(audio::Source::UNIT_SAMPLES), before);
	EXPECT_EQ(pool->getSourceCount(), 1);
}

TEST_F(PoolTest, DroppedSourcePlaysOnAndIsDeletedOnceDone)
{
	StrongRef<sound::SoundData> sd(new sound::SoundData(4410, 44100, 16, 1), Acquire::NORETAIN);
	auto *s = new CountingSource(pool, sd.get());
	ASSERT_TRUE(s->play());
	s->release();
	EXPECT_EQ(CountingSource::live, 1);
	pool->update();
	EXPECT_EQ(pool->getSourceCount(), 1);

	EXPECT_TRUE(waitFor([&]() {
		pool->update();
		return pool->getSourceCount() == 0;
	}));
	EXPECT_EQ(CountingSource::live, 0);
}

TEST_F(PoolTest, EndedButNotCollectedPlaysAgain)
{
	StrongRef<Source> s = tone(0.05);
	ASSERT_TRUE(s->play());
	EXPECT_TRUE(waitFor([&]() { return s->isStopped(); }));
	EXPECT_TRUE(s->play());
	EXPECT_FALSE(s->isStopped());
}

TEST_F(PoolTest, StreamThatRanDryIsRestarted)
{
	auto fd = sound_test::fixture("tone.ogg");
	StrongRef<sound::Decoder> d(new sound::lullaby::VorbisDecoder(fd.get(), "ogg", 1024), Acquire::NORETAIN);
	StrongRef<Source> s(new Source(pool, d.get()), Acquire::NORETAIN);
	ASSERT_TRUE(s->play());

	// Eight buffers of 256 frames last about 46 ms; nothing refills them
	// meanwhile. OpenAL stops the source, but to the game it still plays.
	auto state = [&]() {
		thread::Lock lock(pool->getMutex());
		ALint st = AL_STOPPED;
		alGetSourcei(s->getSourceName(), AL_SOURCE_STATE, &st);
		return st;
	};
	ASSERT_TRUE(waitFor([&]() { return state() == AL_STOPPED; }));
	ASSERT_FALSE(d->isFinished());
	EXPECT_FALSE(s->isStopped());
	EXPECT_FALSE(s->isPaused());
	pool->update();
	EXPECT_EQ(state(), AL_PLAYING);
	EXPECT_FALSE(s->isStopped());
	EXPECT_EQ(pool->getSourceCount(), 1);
}

// While the audio session is interrupted no context is current, and OpenAL
// refuses every play: the Source stays idle and holds nothing of the pool.
TEST_F(PoolTest, PlayThatOpenALRefusesLeavesTheSourceIdle)
{
	audio::openal::Output &output = audio::openal::Output::shared();
	struct Resume
	{
		audio::openal::Output &output;
		~Resume()
		{
			thread::Lock lock(output.getMutex());
			output.resume();
		}
	};

	auto fd = sound_test::fixture("tone.ogg");
	StrongRef<sound::Decoder> d(new sound::lullaby::VorbisDecoder(fd.get(), "ogg", 4096), Acquire::NORETAIN);
	StrongRef<Source> stream(new Source(pool, d.get()), Acquire::NORETAIN);
	StrongRef<sound::SoundData> sd(new sound::SoundData(4410, 44100, 16, 1), Acquire::NORETAIN);
	auto *dropped = new CountingSource(pool, sd.get());
	{
		Resume resume{output};
		{
			thread::Lock lock(output.getMutex());
			output.pause();
		}
		EXPECT_FALSE(stream->play());
		EXPECT_FALSE(dropped->play());
		EXPECT_EQ(pool->getSourceCount(), 0);
		EXPECT_FALSE(pool->isPlaying(stream.get()));
		EXPECT_TRUE(stream->isStopped());
		EXPECT_EQ(stream->getSourceName(), 0u);
		// The pool kept no reference: the script's was the last.
		dropped->release();
		EXPECT_EQ(CountingSource::live, 0);
	}

	// Every name came back: as many Sources as names play once it is over.
	std::vector<StrongRef<Source>> sources;
	for (int i = 0; i < pool->getMaxSources(); i++)
	{
		sources.push_back(tone(30));
		EXPECT_TRUE(sources.back()->play()) << i;
	}
	EXPECT_FALSE(stream->play());
	sources.back()->stop();
	EXPECT_TRUE(stream->play());
	EXPECT_FALSE(stream->isStopped());
}

TEST_F(PoolTest, StopAllSendsStreamsBackToTheStart)
{
	auto fd = sound_test::fixture("tone.ogg");
	StrongRef<sound::Decoder> d(new sound::lullaby::VorbisDecoder(fd.get(), "ogg", 4096), Acquire::NORETAIN);
	StrongRef<Source> s(new Source(pool, d.get()), Acquire::NORETAIN);
	ASSERT_TRUE(s->play());
	pool->update();
	pool->stop();
	EXPECT_EQ(pool->getSourceCount(), 0);
	EXPECT_TRUE(s->isStopped());

	StrongRef<sound::Decoder> fresh(d->clone(), Acquire::NORETAIN);
	int n = d->decode();
	ASSERT_EQ(n, fresh->decode());
	EXPECT_EQ(memcmp(d->getBuffer(), fresh->getBuffer(), (size_t) n), 0);
}

namespace
{

bool threadNamed(const std::string &name)
{
	DIR *dir = opendir("/proc/self/task");
	bool found = false;
	while (dirent *e = readdir(dir))
	{
		std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
		std::string line;
		if (std::getline(comm, line) && line == name)
			found = true;
	}
	closedir(dir);
	return found;
}

} // anonymous

TEST(OpenALAudio, ListenerContextAndASourceThatOutlivesIt)
{
	setenv("ALSOFT_DRIVERS", "null", 0);
	setenv("ALSOFT_LOGLEVEL", "0", 0);
	auto *a = new audio::openal::Audio();
	bool named = false;
	for (int i = 0; i < 1000 && !named; i++, wait(5))
		named = threadNamed("AudioPool");
	EXPECT_TRUE(named);
	EXPECT_EQ(a->getDistanceModel(), audio::Audio::DISTANCE_INVERSE_CLAMPED);
	a->setDopplerScale(0.5f);
	a->setDopplerScale(-1.0f);
	EXPECT_FLOAT_EQ(a->getDopplerScale(), 0.5f);
	EXPECT_FALSE(a->canRecord());
	EXPECT_EQ(a->getRecordedData(), nullptr);
	EXPECT_EQ(a->stopRecording(true), nullptr);

	ALCcontext *context = alcGetCurrentContext();
	a->pauseContext();
	EXPECT_EQ(alcGetCurrentContext(), nullptr);
	EXPECT_TRUE(a->getPool()->isContextPaused());
	a->resumeContext();
	EXPECT_EQ(alcGetCurrentContext(), context);
	EXPECT_FALSE(a->getPool()->isContextPaused());
	a->resumeContext();
	EXPECT_EQ(alcGetCurrentContext(), context);

	StrongRef<sound::SoundData> sd(new sound::SoundData(44100, 44100, 16, 1), Acquire::NORETAIN);
	StrongRef<audio::Source> s(a->newSource(sd.get()), Acquire::NORETAIN);
	ASSERT_TRUE(s->play());
	EXPECT_EQ(a->getSourceCount(), 1);

	// The module goes; the Source it made stops, still works and plays no more.
	a->release();
	EXPECT_FALSE(threadNamed("AudioPool"));
	EXPECT_TRUE(s->isStopped());
	EXPECT_FALSE(s->play());
	s->setVolume(0.5f);
	EXPECT_FLOAT_EQ(s->getVolume(), 0.5f);
	EXPECT_DOUBLE_EQ(s->getDuration(audio::Source::UNIT_SECONDS), 1.0);
}

TEST(OpenALAudio, AnInterruptionPausesTheContextAndItsEndResumesIt)
{
	setenv("ALSOFT_DRIVERS", "null", 0);
	setenv("ALSOFT_LOGLEVEL", "0", 0);
	auto *a = new audio::openal::Audio();
	Module::registerInstance(a);
	ALCcontext *context = alcGetCurrentContext();
	ASSERT_NE(context, nullptr);

	// Looping, so it still plays however long a busy machine keeps the test waiting.
	StrongRef<sound::SoundData> sd(new sound::SoundData(44100, 44100, 16, 1), Acquire::NORETAIN);
	StrongRef<audio::Source> s(a->newSource(sd.get()), Acquire::NORETAIN);
	s->setLooping(true);
	ASSERT_TRUE(s->play());

	ios::test::postAudioInterruption(1);
	EXPECT_EQ(alcGetCurrentContext(), nullptr);
	EXPECT_TRUE(a->getPool()->isContextPaused());
	// Calls meanwhile have no context: they answer from their defaults, never garbage.
	EXPECT_TRUE(s->isStopped());
	wait(20);

	ios::test::postAudioInterruption(0);
	EXPECT_EQ(alcGetCurrentContext(), context);
	EXPECT_FALSE(s->isStopped());

	ios::test::postAudioInterruption(1);
	ios::test::postApplicationBecameActive();
	EXPECT_EQ(alcGetCurrentContext(), context);
	EXPECT_FALSE(a->getPool()->isContextPaused());

	s->stop();
	a->release();
}

TEST(OpenALAudio, AModuleMadeAfterAnotherKeepsTheDeviceAndStartsAfresh)
{
	setenv("ALSOFT_DRIVERS", "null", 0);
	setenv("ALSOFT_LOGLEVEL", "0", 0);
	auto *first = new audio::openal::Audio();
	// Buffers belong to the device: this one tells whether the next module has the same.
	ALuint buffer = 0;
	alGenBuffers(1, &buffer);
	first->setVolume(0.25f);
	float moved[6] = {1, 2, 3, 0, 1, 0};
	first->setPosition(moved);
	first->setVelocity(moved);
	first->setOrientation(moved);
	first->setDopplerScale(2.0f);
	first->setDistanceModel(audio::Audio::DISTANCE_LINEAR);
	first->release();

	// A restart: the next module neither closes nor reopens the device, and
	// its listener is a new context's.
	auto *second = new audio::openal::Audio();
	EXPECT_TRUE(alIsBuffer(buffer));
	EXPECT_FLOAT_EQ(second->getVolume(), 1.0f);
	float v[6];
	second->getPosition(v);
	EXPECT_EQ(std::vector<float>(v, v + 3), std::vector<float>({0, 0, 0}));
	second->getVelocity(v);
	EXPECT_EQ(std::vector<float>(v, v + 3), std::vector<float>({0, 0, 0}));
	second->getOrientation(v);
	EXPECT_EQ(std::vector<float>(v, v + 6), std::vector<float>({0, 0, -1, 0, 1, 0}));
	EXPECT_FLOAT_EQ(second->getDopplerScale(), 1.0f);
	EXPECT_EQ(second->getDistanceModel(), audio::Audio::DISTANCE_INVERSE_CLAMPED);
	EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_INVERSE_DISTANCE_CLAMPED);
	alDeleteBuffers(1, &buffer);
	second->release();
}
