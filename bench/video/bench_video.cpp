// dido.video beside the raw work: pictures decoded through the stream's fill
// (decode, then the copy into the back buffer and the swap) against a plain
// th_decode_packetin loop over the same file, at 320x240, 640x360 and
// 1280x720; a seek back to the middle of each clip (the file sizes differ);
// and the VideoWorker thread's CPU while no stream is open and while one
// stream is paused, against a bare thread waking every 2 ms.
#include "modules/filesystem/DroppedFile.h"
#include "modules/video/theora/Video.h"
#include "modules/video/theora/VideoStream.h"
#include "compare.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <thread>
#include <sys/stat.h>

using namespace dido;

namespace
{

// The moving clips, written once by the fixture script.
std::string clip(const char *size)
{
	const char *tmp = getenv("TMPDIR");
	std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/dido-bench-video";
	std::string path = dir + "/bench-" + size + ".ogv";
	struct stat st;
	if (stat(path.c_str(), &st) != 0)
	{
		std::string cmd = std::string("'") + DIDO_VIDEO_FIXTURE_SCRIPT + "' --bench '" + dir + "'";
		if (system(cmd.c_str()) != 0)
			abort();
	}
	return path;
}

StrongRef<filesystem::File> openFile(const std::string &path)
{
	auto f = adopt<filesystem::File>(new filesystem::DroppedFile(path));
	f->open(filesystem::File::MODE_READ);
	return f;
}

// Every frame of the file decoded by libogg and libtheora alone; the count.
int rawDecode(const std::string &path)
{
	th_info info;
	th_info_init(&info);
	th_comment comment;
	th_comment_init(&comment);
	th_setup_info *setup = nullptr;
	th_dec_ctx *dec = nullptr;
	ogg_sync_state sync;
	ogg_sync_init(&sync);
	ogg_stream_state stream;
	bool inited = false, headers = true;
	int frames = 0;
	FILE *f = fopen(path.c_str(), "rb");
	ogg_page page;
	ogg_packet packet;
	for (;;)
	{
		if (ogg_sync_pageout(&sync, &page) != 1)
		{
			char *buf = ogg_sync_buffer(&sync, 8192);
			size_t n = fread(buf, 1, 8192, f);
			if (n == 0)
				break;
			ogg_sync_wrote(&sync, (long) n);
			continue;
		}
		if (!inited)
		{
			ogg_stream_init(&stream, ogg_page_serialno(&page));
			inited = true;
		}
		ogg_stream_pagein(&stream, &page);
		while (ogg_stream_packetout(&stream, &packet) == 1)
		{
			if (headers && th_decode_headerin(&info, &comment, &setup, &packet) > 0)
				continue;
			if (headers)
			{
				headers = false;
				dec = th_decode_alloc(&info, setup);
			}
			ogg_int64_t gp;
			if (th_decode_packetin(dec, &packet, &gp) == 0)
			{
				th_ycbcr_buffer yuv;
				th_decode_ycbcr_out(dec, yuv);
				benchmark::DoNotOptimize(yuv[0].data[0]);
			}
			frames++;
		}
	}
	fclose(f);
	th_decode_free(dec);
	th_setup_free(setup);
	th_comment_clear(&comment);
	ogg_stream_clear(&stream);
	ogg_sync_clear(&sync);
	th_info_clear(&info);
	return frames;
}

// The same frames through the stream: one picture per fill, copied and swapped.
int streamDecode(const std::string &path)
{
	auto s = adopt(new video::theora::VideoStream(openFile(path).get()));
	s->play();
	int frames = 0;
	while (s->isPlaying())
	{
		s->threadedFillBackBuffer(0.04);
		frames += s->swapBuffers();
	}
	return frames;
}

void decodeFigure(benchmark::State &state, const char *size)
{
	std::string path = clip(size);
	int frames = rawDecode(path);
	bench::Figure f;
	f.name = std::string("video frames decoded, copied and swapped vs raw th_decode_packetin, ") + size;
	f.items = frames;
	f.unit = "frame";
	f.goal = 1.1;
	f.turns = 5;
	int engineFrames = 0, rawFrames = 0;
	bench::compare(state, f, [&]() { return bench::cpuTimeOf([&]() { engineFrames = streamDecode(path); }); },
		[&]() { return bench::cpuTimeOf([&]() { rawFrames = rawDecode(path); }); },
		[&]() { return bench::same("frames", engineFrames, rawFrames); });
}

void BM_Decode320(benchmark::State &state) { decodeFigure(state, "320x240"); }
void BM_Decode640(benchmark::State &state) { decodeFigure(state, "640x360"); }
void BM_Decode1280(benchmark::State &state) { decodeFigure(state, "1280x720"); }
DIDO_FIGURE(BM_Decode320);
DIDO_FIGURE(BM_Decode640);
DIDO_FIGURE(BM_Decode1280);

// A seek back from the end to the middle, against decoding the whole file.
void seekFigure(benchmark::State &state, const char *size)
{
	std::string path = clip(size);
	struct stat st;
	stat(path.c_str(), &st);
	bench::Figure f;
	f.name = std::string("video seek back to the middle vs decoding the whole clip, ") + size + " (" +
		std::to_string(st.st_size / 1024) + " KiB)";
	f.goal = 0;
	f.turns = 5;
	auto s = adopt(new video::theora::VideoStream(openFile(path).get()));
	s->seek(3.9);
	for (int i = 0; i < 200; i++)
		s->threadedFillBackBuffer(0);
	// Each seek gave a new picture; the raw side decoded every frame.
	const int frames = rawDecode(path);
	int pictures = 0, rawFrames = 0;
	bench::compare(state, f,
		[&]() {
			pictures = 0;
			double t = 0;
			for (double target : {2.0, 3.9})
			{
				t += bench::cpuTimeOf([&]() {
					s->seek(target);
					s->threadedFillBackBuffer(0);
				});
				pictures += s->swapBuffers();
			}
			return t / 2;
		},
		[&]() { return bench::cpuTimeOf([&]() { rawFrames = rawDecode(path); }); },
		[&]() { return bench::same("pictures after the seeks", pictures, 2) + bench::same("frames", rawFrames, frames); });
}

void BM_Seek320(benchmark::State &state) { seekFigure(state, "320x240"); }
void BM_Seek1280(benchmark::State &state) { seekFigure(state, "1280x720"); }
DIDO_FIGURE(BM_Seek320);
DIDO_FIGURE(BM_Seek1280);


double bareWaker(double &wakes)
{
	std::atomic<bool> stop(false);
	double cpu = 0;
	wakes = 0;
	std::thread t([&]() {
		cpu = bench::cpuTimeOf([&]() {
			while (!stop)
			{
				std::this_thread::sleep_for(std::chrono::milliseconds(2));
				wakes++;
			}
		});
	});
	std::this_thread::sleep_for(std::chrono::seconds(1));
	stop = true;
	t.join();
	return cpu;
}

void workerFigure(benchmark::State &state, bool withStream)
{
	auto video = adopt(new video::theora::Video());
	StrongRef<video::VideoStream> s;
	if (withStream)
		s = adopt(video->newVideoStream(openFile(clip("320x240")).get()));
	bench::Figure f;
	f.name = withStream ? "VideoWorker with one paused stream vs a bare 2 ms waker, CPU per s"
	                    : "VideoWorker with no stream vs a bare 2 ms waker, CPU per s";
	f.unit = "second";
	f.goal = 0;
	f.turns = 3;
	// Without a stream the worker has no thread at all (a game without video
	// pays for none); with one its thread wakes as often as the bare waker.
	if (withStream)
		bench::waitForThread("VideoWorker");
	double engineWakes = 0, rawWakes = 0;
	bool found = false;
	bench::compare(state, f,
		[&]() {
			double before = bench::threadCpu("VideoWorker"), woken = bench::threadWakes("VideoWorker");
			std::this_thread::sleep_for(std::chrono::seconds(1));
			found = before >= 0;
			engineWakes = bench::threadWakes("VideoWorker") - woken;
			return found ? bench::threadCpu("VideoWorker") - before : 0.0;
		},
		[&]() { return bareWaker(rawWakes); },
		[&]() {
			if (!withStream)
				return found ? std::string("a VideoWorker thread runs without a stream") : std::string();
			if (!found)
				return std::string("no VideoWorker thread");
			return bench::near("wakes in the second", engineWakes, rawWakes, 0.3);
		});
}

void BM_WorkerIdle(benchmark::State &state) { workerFigure(state, false); }
void BM_WorkerPaused(benchmark::State &state) { workerFigure(state, true); }
DIDO_FIGURE(BM_WorkerIdle);
DIDO_FIGURE(BM_WorkerPaused);

} // anonymous
