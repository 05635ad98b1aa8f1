// dido.sound beside the raw work: a 3-minute Vorbis file decoded through the
// engine's decoder against a plain ov_read loop over the same bytes, drained
// into SoundData from Lua against ov_read into a buffer reserved up front, and
// one second of stereo filled with setSample from Lua against the same loop in
// C++. The ratios (engine time / baseline time) print at the end.
#include "common/runtime.h"
#include "modules/filesystem/FileData.h"
#include "modules/sound/SoundData.h"
#include "modules/sound/wrap_Sound.h"
#include "modules/sound/lullaby/VorbisDecoder.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace dido;

namespace
{

// Written once by sox and oggenc into the temporary folder.
const std::string &oggFile()
{
	static std::string bytes;
	if (bytes.empty())
	{
		const char *tmp = getenv("TMPDIR");
		std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/dido-bench-3min.ogg";
		std::ifstream probe(path, std::ios::binary);
		if (!probe.good())
		{
			std::string cmd = "sox -D -n -r 44100 -c 2 -b 16 -t wav - synth 180 sine 440 sine 660 vol 0.5 | oggenc -Q -q 3 -o '" + path + "' -";
			if (system(cmd.c_str()) != 0)
			{
				fprintf(stderr, "could not write %s with sox and oggenc\n", path.c_str());
				abort();
			}
		}
		std::ifstream in(path, std::ios::binary);
		std::stringstream ss;
		ss << in.rdbuf();
		bytes = ss.str();
		printf("bench Vorbis: 180 s of 44100 Hz stereo, %zu bytes\n", bytes.size());
	}
	return bytes;
}

filesystem::FileData *newFileData()
{
	const std::string &ogg = oggFile();
	auto *fd = new filesystem::FileData(ogg.size(), "bench.ogg");
	memcpy(fd->getData(), ogg.data(), ogg.size());
	return fd;
}

// The plain loop: vorbisfile over the bytes in memory with minimal callbacks.
struct Memory
{
	const char *p;
	size_t size;
	size_t at;
};

size_t memRead(void *dst, size_t size, size_t count, void *u)
{
	auto *m = (Memory *) u;
	size_t n = std::min(size * count, m->size - m->at);
	memcpy(dst, m->p + m->at, n);
	m->at += n;
	return n / size;
}

int memSeek(void *u, ogg_int64_t offset, int whence)
{
	auto *m = (Memory *) u;
	ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (ogg_int64_t) m->at : (ogg_int64_t) m->size;
	ogg_int64_t pos = std::max<ogg_int64_t>(0, std::min<ogg_int64_t>(base + offset, (ogg_int64_t) m->size));
	m->at = (size_t) pos;
	return 0;
}

long memTell(void *u)
{
	return (long) ((Memory *) u)->at;
}

struct Ratios
{
	std::map<std::string, double> best;

	void record(const std::string &name, double seconds)
	{
		auto it = best.find(name);
		if (it == best.end() || seconds < it->second)
			best[name] = seconds;
	}

	~Ratios()
	{
		const char *pairs[][2] = {
			{"vorbis decode, Decoder", "vorbis decode, ov_read"},
			{"drain, newSoundData", "drain, ov_read reserved"},
			{"setSample x 88200, Lua", "setSample x 88200, C++"},
		};
		printf("\n%-26s %10s %26s %10s %8s\n", "engine", "ms", "baseline", "ms", "ratio");
		for (auto &p : pairs)
		{
			auto a = best.find(p[0]), b = best.find(p[1]);
			if (a == best.end() || b == best.end())
				continue;
			printf("%-26s %10.3f %26s %10.3f %7.2fx\n", p[0], a->second * 1e3, p[1], b->second * 1e3, a->second / b->second);
		}
	}
};

Ratios ratios;

template <typename F>
void timed(benchmark::State &state, const char *name, F body)
{
	for (auto _ : state)
	{
		auto start = std::chrono::steady_clock::now();
		body();
		std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
		ratios.record(name, took.count());
	}
}

const int BUFFER = 16384;

void BM_VorbisDecoder(benchmark::State &state)
{
	StrongRef<filesystem::FileData> fd(newFileData(), Acquire::NORETAIN);
	timed(state, "vorbis decode, Decoder", [&]() {
		sound::lullaby::VorbisDecoder d(fd.get(), "ogg", BUFFER);
		size_t total = 0;
		for (int n = d.decode(); n > 0; n = d.decode())
			total += (size_t) n;
		benchmark::DoNotOptimize(total);
	});
}
BENCHMARK(BM_VorbisDecoder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VorbisRaw(benchmark::State &state)
{
	const std::string &ogg = oggFile();
	std::vector<char> buffer(BUFFER);
	timed(state, "vorbis decode, ov_read", [&]() {
		Memory m = {ogg.data(), ogg.size(), 0};
		OggVorbis_File vf;
		ov_callbacks cb = {memRead, memSeek, nullptr, memTell};
		if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) < 0)
			abort();
		size_t total = 0;
		int section;
		for (long n; (n = ov_read(&vf, buffer.data(), BUFFER, 0, 2, 1, &section)) != 0;)
			if (n > 0)
				total += (size_t) n;
		ov_clear(&vf);
		benchmark::DoNotOptimize(total);
	});
}
BENCHMARK(BM_VorbisRaw)->Unit(benchmark::kMillisecond)->UseRealTime();

lua_State *soundState()
{
	lua_State *L = luax_newstate();
	luax_insistpinnedthread(L);
	lua_pushcfunction(L, luaopen_dido_sound);
	lua_call(L, 0, 1);
	lua_setglobal(L, "sound");
	return L;
}

void BM_DrainSoundData(benchmark::State &state)
{
	lua_State *L = soundState();
	filesystem::FileData *fd = newFileData();
	luax_pushtype(L, TYPE_FILE_DATA, fd);
	fd->release();
	lua_setglobal(L, "ogg");
	luaL_loadstring(L, "local sd = sound.newSoundData(ogg) return sd:getSize()");
	int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
	timed(state, "drain, newSoundData", [&]() {
		lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
		lua_call(L, 0, 1);
		benchmark::DoNotOptimize(lua_tointeger(L, -1));
		lua_pop(L, 1);
		lua_gc(L, LUA_GCCOLLECT, 0);
	});
	lua_close(L);
}
BENCHMARK(BM_DrainSoundData)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrainReserved(benchmark::State &state)
{
	const std::string &ogg = oggFile();
	timed(state, "drain, ov_read reserved", [&]() {
		Memory m = {ogg.data(), ogg.size(), 0};
		OggVorbis_File vf;
		ov_callbacks cb = {memRead, memSeek, nullptr, memTell};
		if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) < 0)
			abort();
		size_t bytes = (size_t) ov_pcm_total(&vf, -1) * (size_t) ov_info(&vf, -1)->channels * 2;
		char *out = (char *) malloc(bytes);
		size_t at = 0;
		int section;
		for (long n; at < bytes && (n = ov_read(&vf, out + at, (int) std::min<size_t>(BUFFER, bytes - at), 0, 2, 1, &section)) != 0;)
			if (n > 0)
				at += (size_t) n;
		ov_clear(&vf);
		benchmark::DoNotOptimize(out[at / 2]);
		free(out);
	});
}
BENCHMARK(BM_DrainReserved)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SetSampleLua(benchmark::State &state)
{
	lua_State *L = soundState();
	luaL_dostring(L, "sd = sound.newSoundData(44100, 44100, 16, 2)");
	luaL_loadstring(L, "local sd = sd for i = 0, 88199 do sd:setSample(i, (i % 200) / 100 - 1) end");
	int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
	timed(state, "setSample x 88200, Lua", [&]() {
		lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
		lua_call(L, 0, 0);
	});
	lua_close(L);
}
BENCHMARK(BM_SetSampleLua)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SetSampleCpp(benchmark::State &state)
{
	StrongRef<sound::SoundData> sd(new sound::SoundData(44100, 44100, 16, 2), Acquire::NORETAIN);
	timed(state, "setSample x 88200, C++", [&]() {
		for (int i = 0; i < 88200; i++)
			sd->setSample(i, (float) ((i % 200) / 100.0 - 1.0));
		benchmark::DoNotOptimize(sd->getData());
	});
}
BENCHMARK(BM_SetSampleCpp)->Unit(benchmark::kMillisecond)->UseRealTime();

} // anonymous
