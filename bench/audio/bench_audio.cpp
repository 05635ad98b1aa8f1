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
	{
		fprintf(stderr, "%s\n", lua_tostring(L, -1));
		abort();
	}
}

const int PLAYS = 2000;

void BM_PlayStop(benchmark::State &state)
{
	lua_State *L = audioState();
	run(L, "blip = audio.newSource(sound.newSoundData(4410, 44100, 16, 1), 'static')");
	luaL_loadstring(L, "local s = blip for i = 1, 2000 do s:play() s:stop() end");
	int chunk = luaL_ref(L, LUA_REGISTRYINDEX);

	// The same calls a play and a stop make, on one source of the module's context.
	std::vector<int16_t> pcm(4410);
	ALuint buffer = 0, source = 0;
	alGenBuffers(1, &buffer);
	alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), (ALsizei) (pcm.size() * 2), 44100);
	alGenSources(1, &source);
	float zero[3] = {0, 0, 0};

	bench::compare(state, figure("play+stop of a static Source: Lua vs OpenAL calls", PLAYS, "play", 0),
		[&]() {
			return bench::timeOf([&]() {
				lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
				lua_call(L, 0, 0);
			});
		},
		[&]() {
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
					alSourceStop(source);
					alSourcei(source, AL_BUFFER, 0);
				}
			});
		});

	alDeleteSources(1, &source);
	alDeleteBuffers(1, &buffer);
	lua_close(L);
}
DIDO_FIGURE(BM_PlayStop);

// Passes 5 ms apart over half a second with n looping streams, on a pool
// driven here (no thread), against decoding the buffers those streams played.
void poolPass(benchmark::State &state, int n)
{
	useNullDevice();
	ALCdevice *device = alcOpenDevice(nullptr);
	ALCcontext *context = alcCreateContext(device, nullptr);
	alcMakeContextCurrent(context);
	auto *pool = new audio::openal::Pool(device, context);
	auto fd = oggData();

	std::vector<StrongRef<audio::openal::Source>> streams;
	for (int i = 0; i < n; i++)
	{
		StrongRef<sound::Decoder> d(new sound::lullaby::VorbisDecoder(fd.get(), "ogg", BUFFER), Acquire::NORETAIN);
		streams.emplace_back(new audio::openal::Source(pool, d.get()), Acquire::NORETAIN);
		streams.back()->setLooping(true);
		streams.back()->play();
	}

	const double window = 0.5;
	const double bufferSeconds = BUFFER / 4.0 / 44100.0;
	int passes = 0;
	double passTime = 0;
	auto engine = [&]() {
		passes = 0;
		double busy = 0;
		auto start = bench::Clock::now();
		while (bench::secondsSince(start) < window)
		{
			busy += bench::cpuTimeOf([&]() { pool->update(); });
			passes++;
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		passTime = busy / passes;
		return busy;
	};

	// The decodes alone: each stream plays window / bufferSeconds buffers.
	StrongRef<sound::Decoder> alone(new sound::lullaby::VorbisDecoder(fd.get(), "ogg", BUFFER), Acquire::NORETAIN);
	int buffers = (int) (n * window / bufferSeconds + 0.5);
	auto raw = [&]() {
		return bench::cpuTimeOf([&]() {
			for (int i = 0; i < buffers; i++)
				if (alone->decode() <= 0)
					alone->rewind();
		});
	};

	char name[96];
	snprintf(name, sizeof(name), "pool passes, %d streams: CPU vs their decodes", n);
	// Shown against the physical limit, with no goal of its own: each pass
	// also asks OpenAL for every stream's state and queue.
	bench::compare(state, figure(name, 1, "window", 0, 3), engine, raw);
	printf("pool, %d streams: %d passes, %.3f ms a pass\n", n, passes, passTime * 1e3);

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

	luaL_loadstring(L, "local s = blip for i = 1, 200 do s:play() s:stop() end");
	int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
	auto calls = [&]() {
		return bench::timeOf([&]() {
			lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
			lua_call(L, 0, 0);
		});
	};

	double idle = 1e9;
	for (int i = 0; i < 5; i++)
		idle = std::min(idle, calls());
	run(L, code);
	std::this_thread::sleep_for(std::chrono::milliseconds(50));

	char name[96];
	snprintf(name, sizeof(name), "play+stop from Lua, %d streams fed vs none", n);
	bench::compare(state, figure(name, 200, "play", 0), calls, [&]() { return idle; });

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
	auto engine = [&]() {
		double before = bench::threadCpu("AudioPool");
		std::this_thread::sleep_for(std::chrono::seconds(1));
		return bench::threadCpu("AudioPool") - before;
	};
	auto raw = [&]() {
		std::atomic<bool> stop(false);
		double cpu = 0;
		std::thread t([&]() {
			cpu = bench::cpuTimeOf([&]() {
				while (!stop)
					std::this_thread::sleep_for(std::chrono::milliseconds(5));
			});
		});
		std::this_thread::sleep_for(std::chrono::seconds(1));
		stop = true;
		t.join();
		return cpu;
	};
	bench::compare(state, figure("idle AudioPool thread vs a bare 5 ms waker, CPU per s", 1, "second", 0, 3), engine, raw);
	a->release();
}
DIDO_FIGURE(BM_IdleCost);

} // anonymous
