// Theora streams over the fixtures: sizes, the pictures the clock asks for,
// seeking, the end, the error texts, and the worker that drives them.
#include "video_fixture.h"
#include "modules/video/theora/Video.h"
#include "modules/video/theora/VideoStream.h"
#include "modules/timer/Timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using dido::StrongRef;
using dido::adopt;
using dido::video::VideoStream;
using Stream = dido::video::theora::VideoStream;

namespace
{

StrongRef<Stream> open(const std::string &name)
{
	auto file = video_test::openFixture(name);
	return adopt(new Stream(file.get()));
}

std::string openError(const std::string &name)
{
	try
	{
		open(name);
	}
	catch (const std::exception &e)
	{
		return e.what();
	}
	return "no error";
}

const VideoStream::Frame &front(Stream &s)
{
	return *(const VideoStream::Frame *) s.getFrontBuffer();
}

std::vector<unsigned char> plane(const unsigned char *p, int w, int h)
{
	return std::vector<unsigned char>(p, p + (size_t) w * h);
}

// Fills until the stream has caught up with its clock, swapping as a drawable would.
void settle(Stream &s)
{
	for (int i = 0; i < 300; i++)
	{
		s.threadedFillBackBuffer(0);
		s.swapBuffers();
	}
}

void expectPicture(Stream &s, const video_test::Picture &want, const std::string &what)
{
	const VideoStream::Frame &f = front(s);
	EXPECT_EQ(plane(f.yPlane, f.yWidth, f.yHeight), want.y) << what;
	EXPECT_EQ(plane(f.cbPlane, f.cWidth, f.cHeight), want.cb) << what;
	EXPECT_EQ(plane(f.crPlane, f.cWidth, f.cHeight), want.cr) << what;
}

} // anonymous

TEST(VideoStream, PictureAndChromaSizesPerPixelFormat)
{
	struct Case
	{
		const char *file;
		int w, h, cw, ch;
	} cases[] = {
		// An odd width loses its last chroma column.
		{"c420.ogv", 65, 49, 32, 24},
		{"c422.ogv", 64, 48, 32, 48},
		{"c444.ogv", 64, 48, 64, 48},
	};
	for (const Case &c : cases)
	{
		auto s = open(c.file);
		const VideoStream::Frame &f = front(*s);
		EXPECT_EQ(s->getWidth(), c.w) << c.file;
		EXPECT_EQ(s->getHeight(), c.h) << c.file;
		EXPECT_EQ(f.yWidth, c.w) << c.file;
		EXPECT_EQ(f.yHeight, c.h) << c.file;
		EXPECT_EQ(f.cWidth, c.cw) << c.file;
		EXPECT_EQ(f.cHeight, c.ch) << c.file;
		// Black until the first swap.
		EXPECT_EQ(f.yPlane[0], 16) << c.file;
		EXPECT_EQ(f.cbPlane[0], 128) << c.file;
		EXPECT_EQ(s->getFilename(), video_test::fixturePath(c.file));
	}
}

TEST(VideoStream, FrontPlanesAreTheFrameTheClockAsksFor)
{
	for (const char *name : {"c420.ogv", "c422.ogv", "c444.ogv", "av.ogv"})
	{
		video_test::Decoded ref = video_test::decodeAll(video_test::fixturePath(name));
		ASSERT_GE(ref.frames.size(), 25u) << name;
		auto s = open(name);
		int last = (int) ref.frames.size() - 1;

		// A stopped clock shows frame 0 at the first pass.
		s->threadedFillBackBuffer(0.5);
		EXPECT_TRUE(s->swapBuffers()) << name;
		expectPicture(*s, ref.frames[0], std::string(name) + " frame 0");
		EXPECT_EQ(s->tell(), 0.0);

		// Forward, back to a frame between keyframes, to the start, and to the last frame.
		for (double t : {0.5, 0.9, 0.3, 0.05, 0.0, 0.47, (last + 0.5) / ref.fps})
		{
			s->seek(t);
			settle(*s);
			int k = std::min(last, (int) std::floor(t * ref.fps + 1e-9));
			expectPicture(*s, ref.frames[k], std::string(name) + " at " + std::to_string(t));
		}
	}
}

TEST(VideoStream, EndsAtTheLastFrameAndRestartsFromTheStart)
{
	for (const char *name : {"c420.ogv", "av.ogv"})
	{
		video_test::Decoded ref = video_test::decodeAll(video_test::fixturePath(name));
		auto s = open(name);
		s->play();
		EXPECT_TRUE(s->isPlaying());

		// Playing in 40 ms steps: the video's own end, not the sound's, ends it.
		int swaps = 0, passes = 0;
		while (s->isPlaying() && passes++ < 1000)
		{
			s->threadedFillBackBuffer(1.0 / ref.fps);
			swaps += s->swapBuffers();
		}
		EXPECT_FALSE(s->isPlaying()) << name;
		EXPECT_GE(s->tell(), (ref.frames.size() - 1) / ref.fps) << name;
		EXPECT_GE(swaps, (int) ref.frames.size() - 2) << name;
		s->threadedFillBackBuffer(0.04);
		EXPECT_FALSE(s->swapBuffers()) << name;

		s->seek(0);
		s->threadedFillBackBuffer(0);
		EXPECT_TRUE(s->isPlaying()) << name;
		EXPECT_TRUE(s->swapBuffers()) << name;
		expectPicture(*s, ref.frames[0], std::string(name) + " after the rewind");
	}
}

TEST(VideoStream, ErrorTexts)
{
	struct Case
	{
		const char *file, *message;
	} cases[] = {
		{"text.ogv", "Invalid stream"},
		{"random.ogv", "Invalid stream"},
		{"empty.ogv", "Invalid stream"},
		// Cut inside the headers: the end of the file, never a spin.
		{"cut-header.ogv", "Could not find header"},
		// Ogg with sound only.
		{"tone.ogg", "Could not find header"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(openError(c.file), c.message) << c.file;
}

namespace
{

// A clock that runs ahead faster than any decoder and counts the seeks asked of it.
struct RunawaySync : VideoStream::FrameSync
{
	double position = 0;
	int seeks = 0;
	double getPosition() const override { return position; }
	void update(double dt) override { position += 1.0; }
	void play() override {}
	void pause() override {}
	void seek(double s) override { seeks++; }
	bool isPlaying() const override { return true; }
};

} // anonymous

TEST(VideoStream, LagCorrectionSeeksOnceEverySixLaggingFills)
{
	auto s = open("c420.ogv");
	auto sync = adopt(new RunawaySync());
	s->setSync(sync.get());
	for (int i = 0; i < 12; i++)
		s->threadedFillBackBuffer(0);
	EXPECT_EQ(sync->seeks, 2);
}

TEST(VideoWorker, DrivesStreamsAndDropsTheOnesOnlyItHolds)
{
	auto video = adopt(new dido::video::theora::Video());
	auto worker = video->getWorker();

	StrongRef<dido::video::VideoStream> a, b;
	a = adopt(video->newVideoStream(video_test::openFixture("c420.ogv").get()));
	b = adopt(video->newVideoStream(video_test::openFixture("c444.ogv").get()));
	EXPECT_EQ(worker->getStreamCount(), 2u);

	// The first picture arrives from the worker while the clock is stopped.
	bool swapped = false;
	for (int i = 0; i < 500 && !swapped; i++)
	{
		swapped = a->swapBuffers();
		dido::sleep(2);
	}
	EXPECT_TRUE(swapped);

	a.set(nullptr);
	b.set(nullptr);
	for (int i = 0; i < 500 && worker->getStreamCount() > 0; i++)
		dido::sleep(2);
	EXPECT_EQ(worker->getStreamCount(), 0u);
}

TEST(VideoWorker, GoesPromptlyWhileIdleOrBusy)
{
	for (bool withStream : {false, true})
	{
		auto video = adopt(new dido::video::theora::Video());
		StrongRef<dido::video::VideoStream> s;
		if (withStream)
		{
			auto f = video_test::openFixture("c420.ogv");
			s = adopt(video->newVideoStream(f.get()));
			s->play();
		}
		dido::sleep(20);
		// No thread at all until the first stream.
		EXPECT_EQ(video->getWorker()->isRunning(), withStream);
		auto start = std::chrono::steady_clock::now();
		video->getWorker()->stop();
		video->getWorker()->stop();
		double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
		EXPECT_LT(ms, 1000.0) << withStream;
		EXPECT_FALSE(video->getWorker()->isRunning());
	}
}
