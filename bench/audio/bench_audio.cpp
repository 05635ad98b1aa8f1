// dido.audio beside the raw work, on OpenAL's null device: plays of a short
// static sound from Lua against the same OpenAL calls from C; pool passes
// feeding 1, 8, 32 and 64 streams against the decodes they must do (the
// physical limit); the latency of Source:play() from Lua while the AudioPool
// thread feeds those streams, against the same call with nothing streaming;
// and the AudioPool thread's idle cost against a bare thread waking as often.
#include "common/runtime.h"
#include "modules/audio/openal/Audio.h"
#include "modules/audio/openal/Pool.h"
#include "modules/audio/openal/Source.h"
#include "modules/audio/wrap_Audio.h"
#include "modules/sound/SoundData.h"
#include "modules/sound/wrap_Sound.h"
#include "modules/sound/lullaby/VorbisDecoder.h"
#include "modules/filesystem/FileData.h"
#include "compare.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace dido;

namespace
{

const int BUFFER = 16384;

void useNullDevice()
{
	setenv("ALSOFT_DRIVERS", "null", 0);
	setenv("ALSOFT_LOGLEVEL", "0", 0);
}

// Ten seconds of a stereo tone, written once by sox and oggenc.
const std::string &oggFile()
{
	static std::string bytes;
	if (bytes.empty())
	{
		const char *tmp = getenv("TMPDIR");
		std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/dido-bench-10s.ogg";
		std::ifstream probe(path, std::ios::binary);
		if (!probe.good())
		{
			std::string cmd = "sox -D -n -r 44100 -c 2 -b 16 -t wav - synth 10 sine 440 sine 660 vol 0.5 | oggenc -Q -q 3 -o '" + path + "' -";
			if (system(cmd.c_str()) != 0)
				abort();
		}
		std::ifstream in(path, std::ios::binary);
		std::stringstream ss;
		ss << in.rdbuf();
		bytes = ss.str();
	}
	return bytes;
}

StrongRef<filesystem::FileData> oggData()
{
	const std::string &ogg = oggFile();
	auto *fd = new filesystem::FileData(ogg.size(), "bench.ogg");
	memcpy(fd->getData(), ogg.data(), ogg.size());
	return StrongRef<filesystem::FileData>(fd, Acquire::NORETAIN);
}

bench::Figure figure(const std::string &name, double items, const char *unit, double goal, int turns = 5)
{
	bench::Figure f;
	f.name = name;
	f.items = items;
	f.unit = unit;
	f.goal = goal;
	f.turns = turns;
	return f;
}

lua_State *audioState()
{
	useNullDevice();
	lua_State *L = luax_newstate();
	luax_insistpinnedthread(L);
	lua_pushcfunction(L, luaopen_dido_sound);
	lua_call(L, 0, 1);
	lua_setglobal(L, "sound");
	lua_pushcfunction(L, luaopen_dido_audio);
	lua_call(L, 0, 1);
	lua_setglobal(L, "audio");
	return L;
}

void run(lua_State *L, const char *code)
{
	if (luaL_dostring(L, code) != 0)
		throw bench::Failure(lua_tostring(L, -1));
}

// Runs a chunk of the registry that returns a number, and returns it.
double callChunk(lua_State *L, int chunk)
{
	lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
	if (lua_pcall(L, 0, 1, 0) != 0)
		throw bench::Failure(lua_tostring(L, -1));
	double n = lua_tonumber(L, -1);
	lua_pop(L, 1);
	return n;
}

const int PLAYS = 2000;

void BM_PlayStop(benchmark::State &state)
{
	lua_State *L = audioState();
	run(L, "blip = audio.newSource(sound.newSoundData(4410, 44100, 16, 1), 'static')");
	luaL_loadstring(L, "local s, n = blip, 0 for i = 1, 2000 do if s:play() then n = n + 1 end s:stop() end return n");
	int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
	// Each side counts the plays that started.
	double enginePlays = 0, rawPlays = 0;

	// The same calls a play and a stop make, on one source of the module's context.
	std::vector<int16_t> pcm(4410);
	ALuint buffer = 0, source = 0;
	alGenBuffers(1, &buffer);
	alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), (ALsizei) (pcm.size() * 2), 44100);
	alGenSources(1, &source);
	float zero[3] = {0, 0, 0};

	bench::compare(state, figure("play+stop of a static Source: Lua vs OpenAL calls", PLAYS, "play", 0),
		[&]() { return bench::timeOf([&]() { enginePlays = callChunk(L, chunk); }); },
		[&]() {
			rawPlays = 0;
			return bench::timeOf([&]() {
				for (int i = 0; i < PLAYS; i++)
				{
					alSourcei(source, AL_BUFFER, 0);
					alSourcefv(source, AL_POSITION, zero);
					alSourcefv(source, AL_VELOCITY, zero);
					alSourcefv(source, AL_DIRECTION, zero);
					alSourcef(source, AL_PITCH, 1);
					alSourcef(source, AL_GAIN, 1);
					alSourcef(source, AL_MIN_GAIN, 0);
					alSourcef(source, AL_MAX_GAIN, 1);
					alSourcef(source, AL_REFERENCE_DISTANCE, 1);
					alSourcef(source, AL_ROLLOFF_FACTOR, 1);
					alSourcef(source, AL_MAX_DISTANCE, 1000000);
					alSourcei(source, AL_LOOPING, AL_FALSE);
					alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
					alSourcei(source, AL_CONE_INNER_ANGLE, 360);
					alSourcei(source, AL_CONE_OUTER_ANGLE, 360);
					alSourcef(source, AL_CONE_OUTER_GAIN, 0);
					alSourcei(source, AL_BUFFER, (ALint) buffer);
					alGetError();
					alSourcePlay(source);
					alGetError();
					ALint st = 0;
					alGetSourcei(source, AL_SOURCE_STATE, &st);
					rawPlays += st == AL_PLAYING;
					alSourceStop(source);
					alSourcei(source, AL_BUFFER, 0);
				}
			});
		},
		[&]() { return bench::same("plays started", enginePlays, rawPlays); });

	alDeleteSources(1, &source);
	alDeleteBuffers(1, &buffer);
	lua_close(L);
}
DIDO_FIGURE(BM_PlayStop);

// A decoder that counts what it decodes.
class CountingDecoder : public sound::lullaby::VorbisDecoder
{
public:
	CountingDecoder(Data *data, int bufferSize) : VorbisDecoder(data, "ogg", bufferSize) {}

	int decode() override
	{
		int n = VorbisDecoder::decode();
		buffers++;
		bytes += n > 0 ? n : 0;
		return n;
	}

	double buffers = 0, bytes = 0;
};

// Passes 5 ms apart over half a second with n looping streams, on a pool
// driven here (no thread), against decoding buffers alone (the physical
// limit). A stream refills what it played, between the turns too, so each
// side is timed per buffer it decoded.
void poolPass(benchmark::State &state, int n)
{
	useNullDevice();
	audio::openal::Output &output = audio::openal::Output::shared();
	bool fresh = false;
	output.open(fresh);
	{
		thread::Lock lock(output.getMutex());
		output.makeCurrent();
	}
	auto *pool = new audio::openal::Pool();
	auto fd = oggData();

	std::vector<StrongRef<audio::openal::Source>> streams;
	std::vector<CountingDecoder *> decoders;
	for (int i = 0; i < n; i++)
	{
		auto *d = new CountingDecoder(fd.get(), BUFFER);
		decoders.push_back(d);
		streams.emplace_back(new audio::openal::Source(pool, d), Acquire::NORETAIN);
		d->release();
		streams.back()->setLooping(true);
		streams.back()->play();
	}
	auto decoded = [&](double CountingDecoder::*field) {
		double total = 0;
		for (CountingDecoder *d : decoders)
			total += d->*field;
		return total;
	};

	const double window = 0.5;
	const double bufferSeconds = BUFFER / 4.0 / 44100.0;
	int passes = 0;
	double passTime = 0;
	// Bytes per buffer each side decoded in its last turn.
	double engineBuffers = 0, engineBytes = 0, rawBuffers = 0, rawBytes = 0;
	auto engine = [&]() {
		passes = 0;
		double busy = 0;
		double buffers = decoded(&CountingDecoder::buffers), bytes = decoded(&CountingDecoder::bytes);
		auto start = bench::Clock::now();
		while (bench::secondsSince(start) < window)
		{
			busy += bench::cpuTimeOf([&]() { pool->update(); });
			passes++;
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		passTime = busy / passes;
		engineBuffers = decoded(&CountingDecoder::buffers) - buffers;
		engineBytes = decoded(&CountingDecoder::bytes) - bytes;
		return engineBuffers > 0 ? busy / engineBuffers : 0;
	};

	// The decodes the streams play in a window.
	StrongRef<sound::Decoder> alone(new sound::lullaby::VorbisDecoder(fd.get(), "ogg", BUFFER), Acquire::NORETAIN);
	int buffers = (int) (n * window / bufferSeconds + 0.5);
	auto raw = [&]() {
		rawBuffers = rawBytes = 0;
		double t = bench::cpuTimeOf([&]() {
			for (int i = 0; i < buffers; i++)
			{
				int got = alone->decode();
				if (got <= 0)
					alone->rewind();
				rawBuffers++;
				rawBytes += got > 0 ? got : 0;
			}
		});
		return t / rawBuffers;
	};

	char name[96];
	snprintf(name, sizeof(name), "pool passes, %d streams: CPU per buffer vs a decode", n);
	// Shown against the physical limit, with no goal of its own: each pass
	// also asks OpenAL for every stream's state and queue.
	bench::Figure f = figure(name, 1, "buffer", 0, 3);
	bench::compare(state, f, engine, raw, [&]() {
		if (engineBuffers < n)
			return "the pool fed " + std::to_string((int) engineBuffers) + " buffers to " + std::to_string(n) + " streams";
		// Whole buffers on both sides, but where a loop wraps.
		return bench::near("bytes per buffer", engineBytes / engineBuffers, rawBytes / rawBuffers, 0.05);
	});
	printf("pool, %d streams: %d passes, %.3f ms a pass, %.0f buffers fed\n", n, passes, passTime * 1e3, engineBuffers);

	streams.clear();
	pool->close();
	pool->release();
}

void BM_PoolPass1(benchmark::State &state) { poolPass(state, 1); }
void BM_PoolPass8(benchmark::State &state) { poolPass(state, 8); }
void BM_PoolPass32(benchmark::State &state) { poolPass(state, 32); }
void BM_PoolPass64(benchmark::State &state) { poolPass(state, 63); }
DIDO_FIGURE(BM_PoolPass1);
DIDO_FIGURE(BM_PoolPass8);
DIDO_FIGURE(BM_PoolPass32);
DIDO_FIGURE(BM_PoolPass64);

// Source:play() and stop() from Lua while the AudioPool thread feeds n
// streams, against the same calls with nothing streaming.
void playLatency(benchmark::State &state, int n)
{
	lua_State *L = audioState();
	run(L, "blip = audio.newSource(sound.newSoundData(4410, 44100, 16, 1), 'static')");
	auto fd = oggData();
	luax_pushtype(L, TYPE_FILE_DATA, fd.get());
	lua_setglobal(L, "ogg");
	char code[160];
	snprintf(code, sizeof(code), "streams = {} for i = 1, %d do local s = audio.newSource(sound.newDecoder(ogg)) s:setLooping(true) s:play() streams[i] = s end", n);

	luaL_loadstring(L, "local s, n = blip, 0 for i = 1, 200 do if s:play() then n = n + 1 end s:stop() end return n");
	int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
	double plays = 0;
	auto calls = [&]() { return bench::timeOf([&]() { plays = callChunk(L, chunk); }); };

	double idle = 1e9, idlePlays = 0;
	for (int i = 0; i < 5; i++)
	{
		idle = std::min(idle, calls());
		idlePlays = plays;
	}
	run(L, code);
	std::this_thread::sleep_for(std::chrono::milliseconds(50));

	char name[96];
	snprintf(name, sizeof(name), "play+stop from Lua, %d streams fed vs none", n);
	bench::compare(state, figure(name, 200, "play", 0), calls, [&]() { return idle; },
		[&]() { return bench::same("plays started", plays, idlePlays); });

	run(L, "for _, s in ipairs(streams) do s:stop() end streams = nil");
	lua_close(L);
}

void BM_PlayLatency1(benchmark::State &state) { playLatency(state, 1); }
void BM_PlayLatency8(benchmark::State &state) { playLatency(state, 8); }
void BM_PlayLatency32(benchmark::State &state) { playLatency(state, 32); }
void BM_PlayLatency63(benchmark::State &state) { playLatency(state, 63); }
DIDO_FIGURE(BM_PlayLatency1);
DIDO_FIGURE(BM_PlayLatency8);
DIDO_FIGURE(BM_PlayLatency32);
DIDO_FIGURE(BM_PlayLatency63);


void BM_IdleCost(benchmark::State &state)
{
	useNullDevice();
	auto *a = new audio::openal::Audio();
	// The thread names itself once it runs.
	bench::waitForThread("AudioPool");
	// Both sides count their thread's wakes over the second.
	double engineWakes = 0, rawWakes = 0;
	auto engine = [&]() {
		double before = bench::threadCpu("AudioPool"), woken = bench::threadWakes("AudioPool");
		std::this_thread::sleep_for(std::chrono::seconds(1));
		engineWakes = before < 0 ? -1 : bench::threadWakes("AudioPool") - woken;
		return bench::threadCpu("AudioPool") - before;
	};
	auto raw = [&]() {
		std::atomic<bool> stop(false);
		double cpu = 0;
		rawWakes = 0;
		std::thread t([&]() {
			cpu = bench::cpuTimeOf([&]() {
				while (!stop)
				{
					std::this_thread::sleep_for(std::chrono::milliseconds(5));
					rawWakes++;
				}
			});
		});
		std::this_thread::sleep_for(std::chrono::seconds(1));
		stop = true;
		t.join();
		return cpu;
	};
	bench::compare(state, figure("idle AudioPool thread vs a bare 5 ms waker, CPU per s", 1, "second", 0, 3), engine, raw,
		[&]() {
			if (engineWakes < 0)
				return std::string("no AudioPool thread");
			return bench::near("wakes in the second", engineWakes, rawWakes, 0.3);
		});
	a->release();
}
DIDO_FIGURE(BM_IdleCost);

} // anonymous
