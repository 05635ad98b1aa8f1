// dido.sound beside the raw work: a 3-minute Vorbis file decoded through the
// engine's decoder against a plain ov_read loop over the same bytes, drained
// into SoundData from Lua against ov_read into a buffer reserved up front, and
// one second of stereo filled with setSample from Lua against the same loop in
// C++. Thread CPU time, not wall time: the work is single-threaded and the
// machine may be busy.
#include "common/runtime.h"
#include "modules/filesystem/FileData.h"
#include "modules/sound/SoundData.h"
#include "modules/sound/wrap_Sound.h"
#include "modules/sound/lullaby/VorbisDecoder.h"
#include "compare.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <algorithm>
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

// The caller receives the creator's reference: BM_VorbisDecode adopts it with NORETAIN, BM_Drain
// releases it after handing the object to Lua.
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
	// Clamped to what is left: with 10 bytes remaining, a request for 8192 copies 10 and the next
	// one returns 0, which vorbisfile takes as the end of the file.
	size_t n = std::min(size * count, m->size - m->at);
	memcpy(dst, m->p + m->at, n);
	m->at += n;
	return n / size;
}

int memSeek(void *u, ogg_int64_t offset, int whence)
{
	auto *m = (Memory *) u;
	ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (ogg_int64_t) m->at : (ogg_int64_t) m->size;
	// The target is clamped into the data, so `at` never passes `size` and the subtraction in
	// memRead cannot wrap. Offset 0 from SEEK_END lands exactly on `size`, from where memTell
	// reports the length.
	ogg_int64_t pos = std::max<ogg_int64_t>(0, std::min<ogg_int64_t>(base + offset, (ogg_int64_t) m->size));
	m->at = (size_t) pos;
	return 0;
}

long memTell(void *u)
{
	return (long) ((Memory *) u)->at;
}

// Both decoders get this buffer size, so neither side gains from larger reads.
const int BUFFER = 16384;

bench::Figure figure(const char *name, double items, const char *unit, double goal, int turns = 5)
{
	bench::Figure f;
	f.name = name;
	f.items = items;
	f.unit = unit;
	f.goal = goal;
	f.turns = turns;
	return f;
}

// Two channels of 2-byte samples make 4 bytes a frame: 180 * 44100 * 4 = 31,752,000 bytes. It is
// both the item count of the figures and the size of the raw side's buffer in BM_Drain.
const double PCM_BYTES = 180.0 * 44100 * 4;

// Works in two modes. With a null `out` every read overwrites one scratch buffer and `capacity` is
// ignored; otherwise reads are appended to `out` until the stream ends or `capacity` is full.
size_t rawDecode(const std::string &ogg, char *out, size_t capacity)
{
	Memory m = {ogg.data(), ogg.size(), 0};
	OggVorbis_File vf;
	// The null close callback leaves the memory alone in ov_clear: the bytes belong to the caller
	// and `m` is a local.
	ov_callbacks cb = {memRead, memSeek, nullptr, memTell};
	if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) < 0)
		throw bench::Failure("ov_open_callbacks failed");
	std::vector<char> scratch(out == nullptr ? BUFFER : 0);
	size_t total = 0;
	int section;
	for (;;)
	{
		char *at = out != nullptr ? out + total : scratch.data();
		// Near the end of `out` the request shrinks: with 16,192 bytes left it asks for 16,192,
		// not 16,384. Once `total` equals `capacity`, room is 0 and the loop ends without another
		// read.
		int room = out != nullptr ? (int) std::min<size_t>(BUFFER, capacity - total) : BUFFER;
		if (room <= 0)
			break;
		// The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples. One call may return
		// far less than `room`, so the position advances by `n`.
		long n = ov_read(&vf, at, room, 0, 2, 1, &section);
		if (n == 0)
			break;
		// A negative result reports a problem in the stream, such as a gap; it adds no bytes and
		// the loop reads on. Only 0 means the end.
		if (n > 0)
			total += (size_t) n;
	}
	ov_clear(&vf);
	return total;
}

void BM_VorbisDecode(benchmark::State &state)
{
	StrongRef<filesystem::FileData> fd(newFileData(), Acquire::NORETAIN);
	const std::string &ogg = oggFile();
	double engineBytes = 0, rawBytes = 0;
	bench::compare(state, figure("Vorbis decode, Decoder vs ov_read", PCM_BYTES, "byte", 1.1),
		[&]() {
			return bench::cpuTimeOf([&]() {
				// The decoder is constructed inside the timed part because rawDecode also opens
				// its stream there, so header parsing counts on both sides.
				sound::lullaby::VorbisDecoder d(fd.get(), "ogg", BUFFER);
				size_t total = 0;
				for (int n = d.decode(); n > 0; n = d.decode())
					total += (size_t) n;
				engineBytes = (double) total;
			});
		},
		[&]() { return bench::cpuTimeOf([&]() { rawBytes = (double) rawDecode(ogg, nullptr, 0); }); },
		[&]() { return bench::same("bytes decoded", engineBytes, rawBytes); });
}
DIDO_FIGURE(BM_VorbisDecode);

lua_State *soundState()
{
	lua_State *L = luax_newstate();
	luax_insistpinnedthread(L);
	lua_pushcfunction(L, luaopen_dido_sound);
	lua_call(L, 0, 1);
	lua_setglobal(L, "sound");
	return L;
}

void BM_Drain(benchmark::State &state)
{
	lua_State *L = soundState();
	filesystem::FileData *fd = newFileData();
	luax_pushtype(L, TYPE_FILE_DATA, fd);
	fd->release();
	lua_setglobal(L, "ogg");
	// Compiled once and kept in the registry, so the turns time the decoding and not the parsing
	// of this script.
	luaL_loadstring(L, "local sd = sound.newSoundData(ogg) return sd:getSize()");
	int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
	const std::string &ogg = oggFile();

	double engineBytes = 0, rawBytes = 0;
	bench::compare(state, figure("drain 3 min: newSoundData vs ov_read reserved", PCM_BYTES, "byte", 1.1),
		[&]() {
			double t = bench::cpuTimeOf([&]() {
				lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
				if (lua_pcall(L, 0, 1, 0) != 0)
					throw bench::Failure(lua_tostring(L, -1));
				engineBytes = lua_tonumber(L, -1);
				lua_pop(L, 1);
				// Collecting within the timed part charges the engine for freeing its SoundData,
				// as the raw side is charged for free(), and keeps one turn's 30 MB from lingering
				// into the next.
				lua_gc(L, LUA_GCCOLLECT, 0);
			});
			return t;
		},
		[&]() {
			return bench::cpuTimeOf([&]() {
				size_t bytes = (size_t) PCM_BYTES;
				char *out = (char *) malloc(bytes);
				rawBytes = (double) rawDecode(ogg, out, bytes);
				free(out);
			});
		},
		[&]() { return bench::same("bytes drained", engineBytes, rawBytes); });
	lua_close(L);
}
DIDO_FIGURE(BM_Drain);

void BM_SetSample(benchmark::State &state)
{
	lua_State *L = soundState();
	// The global `sd` keeps the object alive after the pop, so engineData stays valid until
	// lua_close.
	luaL_dostring(L, "sd = sound.newSoundData(44100, 44100, 16, 2) return sd");
	sound::SoundData *engineData = luax_checktype<sound::SoundData>(L, -1, TYPE_SOUND_DATA);
	lua_pop(L, 1);
	// The index counts single samples, not frames: 44100 frames of 2 channels give 0 to 88199. The
	// value is a ramp repeating every 200 samples: -1 at i = 0, 0 at i = 100, 0.99 at i = 199.
	luaL_loadstring(L, "local sd = sd for i = 0, 88199 do sd:setSample(i, (i % 200) / 100 - 1) end");
	int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
	StrongRef<sound::SoundData> sd(new sound::SoundData(44100, 44100, 16, 2), Acquire::NORETAIN);

	// The interpreter's per-call cost: shown, with no goal of its own.
	bench::compare(state, figure("setSample, 1 s of stereo: Lua vs C++", 88200, "call", 0, 7),
		[&]() {
			// Cleared before the clock starts, so a turn that wrote nothing cannot pass the
			// comparison on the samples of an earlier turn.
			memset(engineData->getData(), 0, engineData->getSize());
			return bench::cpuTimeOf([&]() {
				lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
				if (lua_pcall(L, 0, 0, 0) != 0)
					throw bench::Failure(lua_tostring(L, -1));
			});
		},
		[&]() {
			memset(sd->getData(), 0, sd->getSize());
			return bench::cpuTimeOf([&]() {
				for (int i = 0; i < 88200; i++)
					sd->setSample(i, (float) ((i % 200) / 100.0 - 1.0));
				// Keeps the compiler from dropping the writes as unobserved.
				benchmark::DoNotOptimize(sd->getData());
			});
		},
		[&]() {
			// The sizes are compared first, so memcmp never reads past the shorter buffer.
			bool equal = engineData->getSize() == sd->getSize() && memcmp(engineData->getData(), sd->getData(), sd->getSize()) == 0;
			return equal ? std::string() : std::string("the samples written differ");
		});
	lua_close(L);
}
DIDO_FIGURE(BM_SetSample);

} // anonymous
