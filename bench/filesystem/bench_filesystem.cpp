// dido.filesystem against the plain C and Lua ways of doing the same work:
// reading a large save file whole, and reading the lines of a large text kept
// deflated in a .dido. Each benchmark reports the engine's time, the
// baseline's from the same run, and their ratio.
#include "modules/filesystem/physfs/Filesystem.h"
#include "modules/filesystem/wrap_Filesystem.h"
#include "common/runtime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace dido;

namespace
{

typedef std::chrono::steady_clock Clock;

double seconds(Clock::time_point since)
{
	return std::chrono::duration<double>(Clock::now() - since).count();
}

// One temporary application home, game archive and save folder for the run.
struct Stage
{
	std::string root;
	std::string saved;    // the 64 MB file on disk, inside the save folder
	std::string text;     // the extracted text file
	std::string archive;  // game.dido holding big.txt deflated
	size_t lineCount = 0;

	Stage()
	{
		char tmpl[] = "/tmp/dido-bench-fs-XXXXXX";
		root = mkdtemp(tmpl);
		setenv("DIDO_APP_HOME", (root + "/home").c_str(), 1);

		std::string save = root + "/home/Library/Application Support/DIDO/bench";
		system(("mkdir -p '" + save + "' '" + root + "/src'").c_str());
		saved = save + "/big.bin";
		{
			std::vector<char> block(1 << 20);
			for (size_t i = 0; i < block.size(); i++)
				block[i] = (char) (i * 131 + 7);
			FILE *f = fopen(saved.c_str(), "wb");
			for (int i = 0; i < 64; i++)
				fwrite(block.data(), 1, block.size(), f);
			fclose(f);
		}

		text = root + "/src/big.txt";
		{
			FILE *f = fopen(text.c_str(), "wb");
			for (size_t i = 0; i < 1000000; i++)
				fprintf(f, "%zu,%zu,some level data here %zu\n", i, i * 7 % 1000, i % 97);
			fclose(f);
			lineCount = 1000000;
		}

		archive = root + "/game.dido";
		system(("cd '" + root + "/src' && zip -q -9 '" + archive + "' big.txt").c_str());
	}

	~Stage()
	{
		system(("rm -rf '" + root + "'").c_str());
	}
};

Stage &stage()
{
	static Stage s;
	return s;
}

lua_State *newState()
{
	lua_State *L = luax_newstate();
	luax_insistpinnedthread(L);
	lua_pushcfunction(L, luaopen_dido_filesystem);
	lua_call(L, 0, 1);
	lua_setglobal(L, "fs");
	return L;
}

double runChunk(lua_State *L, const char *code, const std::string &arg)
{
	luaL_loadstring(L, code);
	lua_pushstring(L, arg.c_str());
	Clock::time_point start = Clock::now();
	if (lua_pcall(L, 1, 1, 0) != 0)
	{
		fprintf(stderr, "%s\n", lua_tostring(L, -1));
		abort();
	}
	double t = seconds(start);
	lua_pop(L, 1);
	return t;
}

void report(benchmark::State &state, double engine, double baseline)
{
	state.counters["engine_ms"] = benchmark::Counter(engine * 1000.0 / state.iterations());
	state.counters["baseline_ms"] = benchmark::Counter(baseline * 1000.0 / state.iterations());
	state.counters["ratio"] = benchmark::Counter(engine / baseline);
}

// dido.filesystem.read of 64 MB from the save folder against fread of the file.
void BM_ReadSaveFile64MB(benchmark::State &state)
{
	Stage &s = stage();
	lua_State *L = newState();
	luaL_dostring(L, "fs.init('dido') fs.setIdentity('bench')");

	double engine = 0, baseline = 0;
	for (auto _ : state)
	{
		engine += runChunk(L, "local data, size = fs.read(...) assert(size == 64 * 1048576) return size", "big.bin");
		lua_gc(L, LUA_GCCOLLECT, 0);

		// What a program reading the whole file does: size it, allocate, read.
		Clock::time_point start = Clock::now();
		FILE *f = fopen(s.saved.c_str(), "rb");
		fseek(f, 0, SEEK_END);
		long size = ftell(f);
		fseek(f, 0, SEEK_SET);
		char *buffer = (char *) malloc((size_t) size);
		size_t n = fread(buffer, 1, (size_t) size, f);
		fclose(f);
		benchmark::DoNotOptimize(buffer[n - 1]);
		free(buffer);
		baseline += seconds(start);
	}
	report(state, engine, baseline);
	lua_close(L);
}
BENCHMARK(BM_ReadSaveFile64MB)->Unit(benchmark::kMillisecond)->Iterations(5);

const char *COUNT_FS_LINES = "local n = 0 for _ in fs.lines(...) do n = n + 1 end assert(n == 1000000, n) return n";
const char *COUNT_FILE_LINES = "local f = fs.newFile(..., 'r') local n = 0 for _ in f:lines() do n = n + 1 end f:close() assert(n == 1000000, n) return n";
const char *COUNT_IO_LINES = "local n = 0 for _ in io.lines(...) do n = n + 1 end assert(n == 1000000, n) return n";

// Lines of a 1,000,000-line text deflated in a .dido against io.lines of the extracted file.
void linesBenchmark(benchmark::State &state, const char *engineCode)
{
	Stage &s = stage();
	lua_State *L = newState();
	lua_pushstring(L, s.archive.c_str());
	lua_setglobal(L, "archive");
	luaL_dostring(L, "fs.init('dido') assert(fs.setSource(archive) == nil)");

	double engine = 0, baseline = 0;
	for (auto _ : state)
	{
		engine += runChunk(L, engineCode, "big.txt");
		baseline += runChunk(L, COUNT_IO_LINES, s.text);
	}
	report(state, engine, baseline);
	lua_close(L);
}

void BM_LinesDeflated(benchmark::State &state)
{
	linesBenchmark(state, COUNT_FS_LINES);
}
BENCHMARK(BM_LinesDeflated)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FileLinesDeflated(benchmark::State &state)
{
	linesBenchmark(state, COUNT_FILE_LINES);
}
BENCHMARK(BM_FileLinesDeflated)->Unit(benchmark::kMillisecond)->Iterations(3);

} // anonymous
