// dido.filesystem beside bare C functions called from Lua doing the same
// work: reading a large save file whole into a Lua string (fread), and
// iterating over the lines of a large text through PhysicsFS reading the same
// entry, deflated in a .dido and plain in a game folder.
#include "modules/filesystem/physfs/Filesystem.h"
#include "modules/filesystem/wrap_Filesystem.h"
#include "common/runtime.h"
#include "compare.h"

#include <physfs.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace dido;

namespace
{

// One temporary application home, game archive and save folder for the run.
struct Stage
{
	std::string root;
	std::string saved;    // the 64 MB file on disk, inside the save folder
	std::string folder;   // a game folder holding big.txt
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

		folder = root + "/src";
		{
			FILE *f = fopen((folder + "/big.txt").c_str(), "wb");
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

// The whole file into a Lua string, as a C program handing it to Lua would.
int raw_read(lua_State *L)
{
	FILE *f = fopen(luaL_checkstring(L, 1), "rb");
	if (f == nullptr)
		return luaL_error(L, "cannot open");
	fseek(f, 0, SEEK_END);
	long size = ftell(f);
	fseek(f, 0, SEEK_SET);
	char *buffer = (char *) malloc((size_t) size);
	size_t n = fread(buffer, 1, (size_t) size, f);
	fclose(f);
	lua_pushlstring(L, buffer, n);
	free(buffer);
	lua_pushinteger(L, (lua_Integer) n);
	return 2;
}

// Lines of a PhysicsFS file through a 64 KB buffer.
struct RawLines
{
	PHYSFS_File *file;
	char *buffer;
	size_t size, pos, end;
	bool eof;
};

int raw_lines_gc(lua_State *L)
{
	RawLines *r = (RawLines *) lua_touserdata(L, 1);
	if (r->file != nullptr)
		PHYSFS_close(r->file);
	free(r->buffer);
	r->file = nullptr;
	r->buffer = nullptr;
	return 0;
}

int raw_lines_next(lua_State *L)
{
	RawLines *r = (RawLines *) lua_touserdata(L, lua_upvalueindex(1));
	while (true)
	{
		char *start = r->buffer + r->pos;
		char *newline = (char *) memchr(start, '\n', r->end - r->pos);
		if (newline != nullptr)
		{
			lua_pushlstring(L, start, (size_t) (newline - start));
			r->pos = (size_t) (newline - r->buffer) + 1;
			return 1;
		}
		if (r->eof)
		{
			if (r->pos == r->end)
				return 0;
			lua_pushlstring(L, start, r->end - r->pos);
			r->pos = r->end;
			return 1;
		}
		memmove(r->buffer, start, r->end - r->pos);
		r->end -= r->pos;
		r->pos = 0;
		if (r->end == r->size)
			r->buffer = (char *) realloc(r->buffer, r->size *= 2);
		PHYSFS_sint64 n = PHYSFS_readBytes(r->file, r->buffer + r->end, r->size - r->end);
		if (n <= 0)
			r->eof = true;
		else
			r->end += (size_t) n;
	}
}

int raw_lines(lua_State *L)
{
	PHYSFS_File *file = PHYSFS_openRead(luaL_checkstring(L, 1));
	if (file == nullptr)
		return luaL_error(L, "cannot open");
	RawLines *r = (RawLines *) lua_newuserdata(L, sizeof(RawLines));
	*r = RawLines{file, (char *) malloc(65536), 65536, 0, 0, false};
	lua_newtable(L);
	lua_pushcfunction(L, raw_lines_gc);
	lua_setfield(L, -2, "__gc");
	lua_setmetatable(L, -2);
	lua_pushcclosure(L, raw_lines_next, 1);
	return 1;
}

lua_State *newState()
{
	lua_State *L = luax_newstate();
	luax_insistpinnedthread(L);
	lua_pushcfunction(L, luaopen_dido_filesystem);
	lua_call(L, 0, 1);
	lua_setglobal(L, "fs");
	lua_register(L, "raw_read", raw_read);
	lua_register(L, "raw_lines", raw_lines);
	return L;
}

// A chunk of the given code, run with one argument; the CPU time of this
// thread, system time included: the reads come from the page cache, so the
// work is all here, and other programs' turns on a busy machine are left out.
// What the chunk returns is kept as text, to check the sides by.
struct Chunk
{	// Passed to compare by std::ref: a copy would keep its own result.
	Chunk(const Chunk &) = delete;
	Chunk &operator=(const Chunk &) = delete;


	lua_State *L;
	int fn;
	std::string arg;
	std::string result;

	Chunk(lua_State *L, const char *code, const std::string &arg) : L(L), arg(arg)
	{
		if (luaL_loadstring(L, code) != 0)
			throw bench::Failure(lua_tostring(L, -1));
		fn = luaL_ref(L, LUA_REGISTRYINDEX);
	}

	double operator()()
	{
		lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
		lua_pushstring(L, arg.c_str());
		double t = bench::cpuTimeOf([&] {
			if (lua_pcall(L, 1, 1, 0) != 0)
				throw bench::Failure(lua_tostring(L, -1));
		});
		result = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "nothing";
		lua_pop(L, 1);
		lua_gc(L, LUA_GCCOLLECT, 0);
		return t;
	}
};

// dido.filesystem.read of 64 MB from the save folder against fread of the file.
void BM_ReadSaveFile64MB(benchmark::State &state)
{
	Stage &s = stage();
	lua_State *L = newState();
	luaL_dostring(L, "fs.init('dido') fs.setIdentity('bench')");
	// The size read and the first and last bytes.
	const char *tail = " return size .. ':' .. #data .. ':' .. data:byte(1) .. ':' .. data:byte(-1)";
	Chunk engine(L, (std::string("local data, size = fs.read(...)") + tail).c_str(), "big.bin");
	Chunk raw(L, (std::string("local data, size = raw_read(...)") + tail).c_str(), s.saved);
	bench::Figure f;
	f.name = "filesystem.read, 64 MB save file";
	f.items = 64;
	f.unit = "MB";
	bench::compare(state, f, std::ref(engine), std::ref(raw), [&] { return bench::same("size and ends read", engine.result, raw.result); });
	lua_close(L);
}
DIDO_FIGURE(BM_ReadSaveFile64MB);

// Each returns the count of lines and the last one.
const char *COUNT_FS_LINES = "local n, last = 0 for l in fs.lines(...) do n = n + 1 last = l end return n .. ' ' .. last";
const char *COUNT_FILE_LINES = "local f = fs.newFile(..., 'r') local n, last = 0 for l in f:lines() do n = n + 1 last = l end f:close() return n .. ' ' .. last";
const char *COUNT_RAW_LINES = "local n, last = 0 for l in raw_lines(...) do n = n + 1 last = l end return n .. ' ' .. last";

// The lines of a 1,000,000-line text in the game's source, against PhysicsFS
// reading the same entry.
void linesBenchmark(benchmark::State &state, const char *name, const char *engineCode, bool zipped)
{
	Stage &s = stage();
	lua_State *L = newState();
	lua_pushstring(L, zipped ? s.archive.c_str() : s.folder.c_str());
	lua_setglobal(L, "source");
	luaL_dostring(L, "fs.init('dido') assert(fs.setSource(source) == nil)");
	Chunk engine(L, engineCode, "big.txt");
	Chunk raw(L, COUNT_RAW_LINES, "big.txt");
	bench::Figure f;
	f.name = name;
	f.items = 1000000;
	f.unit = "line";
	f.turns = 5;
	bench::compare(state, f, std::ref(engine), std::ref(raw), [&] {
		std::string expected = std::to_string(s.lineCount) + " 999999,993,some level data here 26";
		return bench::same("lines", engine.result, raw.result) + bench::same("lines against the file", raw.result, expected);
	});
	lua_close(L);
}

void BM_LinesDeflated(benchmark::State &state)
{
	linesBenchmark(state, "filesystem.lines, zipped game", COUNT_FS_LINES, true);
}
DIDO_FIGURE(BM_LinesDeflated);

void BM_FileLinesDeflated(benchmark::State &state)
{
	linesBenchmark(state, "File:lines, zipped game", COUNT_FILE_LINES, true);
}
DIDO_FIGURE(BM_FileLinesDeflated);

void BM_LinesFolder(benchmark::State &state)
{
	linesBenchmark(state, "filesystem.lines, game folder", COUNT_FS_LINES, false);
}
DIDO_FIGURE(BM_LinesFolder);

void BM_FileLinesFolder(benchmark::State &state)
{
	linesBenchmark(state, "File:lines, game folder", COUNT_FILE_LINES, false);
}
DIDO_FIGURE(BM_FileLinesFolder);

} // anonymous
