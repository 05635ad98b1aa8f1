/*
 * Exercises the Lua binding from both sides: scripts call the module table as a game would, and
 * C++ calls the helpers that turn Lua values into File and FileData objects. Each test starts with
 * a source, an identity and a Lua state whose global "fs" is the opened module. LuaState::run()
 * returns the error text, so an empty string means that the script's own asserts held. Reference
 * counts serve as evidence of ownership: with nothing else alive the module has two, one for the
 * fixture and one for the state.
 */
#include "fs_fixture.h"
#include "testing.h"
#include "modules/filesystem/wrap_Filesystem.h"
#include "modules/filesystem/wrap_File.h"
#include "modules/filesystem/DroppedFile.h"

#include <physfs.h>

#include <memory>
#include <string>
#include <vector>

using namespace dido;
using namespace dido::filesystem;

namespace
{

// A Lua state that opened dido.filesystem over the fixture's live module.
class WrapTest : public FilesystemTest
{
protected:
	// The base class comes first because it makes the module that the opener then picks up. A
	// failed ASSERT returns before the state exists, leaving lua null.
	void SetUp() override
	{
		FilesystemTest::SetUp();
		put(game + "/data.txt", "some data");
		ASSERT_TRUE(fs->setSource(game.c_str()));
		ASSERT_TRUE(fs->setIdentity("wrap"));

		lua.reset(new LuaState());
		lua_pushcfunction(*lua, luaopen_dido_filesystem);
		// The opener leaves one result, the module table, which becomes the global the scripts
		// use.
		lua_call(*lua, 0, 1);
		lua_setglobal(*lua, "fs");
	}

	// The state is closed first, so its reference to the module is gone before the fixture tears
	// down. Resetting twice is harmless for a test that closed the state itself.
	void TearDown() override
	{
		lua.reset();
		FilesystemTest::TearDown();
	}

	std::unique_ptr<LuaState> lua;
};

} // anonymous

// As a game saves its progress and reads its own files back.
TEST_F(WrapTest, AGameSavesAndLoads)
{
	// Appending adds no line break, so the two writes read back as a single line, and that line is
	// returned although it has no newline at its end.
	EXPECT_EQ(lua->run(R"(
		assert(fs.read("data.txt") == "some data")
		assert(fs.write("progress.txt", "level=4") == true)
		assert(fs.isFile("progress.txt") and fs.read("progress.txt") == "level=4")
		assert(fs.append("progress.txt", ";coins=12"))
		local lines = {}
		for line in fs.lines("progress.txt") do lines[#lines + 1] = line end
		assert(#lines == 1 and lines[1] == "level=4;coins=12", lines[1])
		assert(fs.getSaveDirectory():find("/wrap$"))
		assert(fs.remove("progress.txt") and not fs.exists("progress.txt"))
	)"), "");
}

// Opening must take a new reference to the live module instead of making a second one, or the
// source set by the fixture would be lost. The count of six loaders is Lua 5.1's four plus two
// added by the module.
TEST_F(WrapTest, OpenerReusesTheLiveModule)
{
	// The fixture's reference and the state's.
	EXPECT_EQ(fs->getReferenceCount(), 2);
	lua_pushstring(*lua, game.c_str());
	lua_setglobal(*lua, "game");
	EXPECT_EQ(lua->run("assert(dido.filesystem == fs and fs.getSource() == game)"), "");
	// After the preload searcher, before Lua's own.
	EXPECT_EQ(lua->run("assert(package.loaders[2] ~= package.loaders[3] and #package.loaders == 6)"), "");
	// The plain flag in find() makes the dots in the message match literally.
	EXPECT_EQ(lua->run("local ok, err = pcall(require, 'nowhere') assert(err:find(\"no 'nowhere' in DIDO game directories.\", 1, true), err)"), "");
}

TEST_F(WrapTest, GetFileDataFromAName)
{
	lua_State *L = *lua;
	// The comma expression pushes the string before the call runs and then yields its index. The
	// check leaves the value on the stack for the next call.
	EXPECT_TRUE(luax_cangetfiledata(L, (lua_pushstring(L, "data.txt"), -1)));

	FileData *fd = luax_getfiledata(L, -1);
	EXPECT_EQ(std::string((const char *) fd->getData(), fd->getSize()), "some data");
	EXPECT_EQ(fd->getFilename(), "data.txt");
	// The caller holds the only reference and has to release it.
	EXPECT_EQ(fd->getReferenceCount(), 1);
	fd->release();

	// The temporary File is gone: only the fixture and the state hold the module.
	EXPECT_EQ(fs->getReferenceCount(), 2);
	lua_pop(L, 1);
}

TEST_F(WrapTest, GetFileDataFromAFileDataOrAFile)
{
	lua_State *L = *lua;
	// Leaves the FileData at index -2 and the File at -1.
	ASSERT_EQ(lua->run("return fs.newFileData('bytes', 'b.bin'), fs.newFile('data.txt', 'r')", 2), "");

	FileData *given = luax_checktype<FileData>(L, -2, TYPE_FILE_DATA);
	int before = given->getReferenceCount();
	FileData *same = luax_getfiledata(L, -2);
	EXPECT_EQ(same, given);
	// An existing FileData comes back as the same object with one more reference, so the caller
	// releases the result just as it does for a newly read one.
	EXPECT_EQ(given->getReferenceCount(), before + 1);
	same->release();

	File *file = luax_checkfile(L, -1);
	int fileRefs = file->getReferenceCount();
	EXPECT_TRUE(luax_cangetfiledata(L, -1));
	FileData *fromFile = luax_getfiledata(L, -1);
	EXPECT_EQ(std::string((const char *) fromFile->getData(), fromFile->getSize()), "some data");
	// Reading through a File must not leave an extra reference on it.
	EXPECT_EQ(file->getReferenceCount(), fileRefs);
	fromFile->release();

	lua_pop(L, 2);
}

TEST_F(WrapTest, GetFileDataErrors)
{
	lua_State *L = *lua;
	// The helper raises a Lua error on failure, so it is wrapped in a C function that run() can
	// call and catch errors from.
	lua_pushcfunction(L, [](lua_State *L) -> int {
		FileData *fd = luax_getfiledata(L, 1);
		fd->release();
		return 0;
	});
	lua_setglobal(L, "getfiledata");

	EXPECT_EQ(lua->run("getfiledata('missing.txt')"), "Could not open file missing.txt. Does not exist.");
	// A File holds the module, so a temporary one leaked on the error path would raise this count
	// to 3.
	EXPECT_EQ(fs->getReferenceCount(), 2);
	EXPECT_EQ(lua->run("getfiledata({})"), "test:1: bad argument #1 to 'getfiledata' (filename, File, or FileData expected)");

	lua_newtable(L);
	EXPECT_FALSE(luax_cangetfiledata(L, -1));
	lua_pop(L, 1);
}

// A name yields a new, closed File that the caller owns. A File already on the stack comes back as
// the same pointer with no reference added, so the caller must not release that one.
TEST_F(WrapTest, GetFileGivesANewFileForAName)
{
	lua_State *L = *lua;
	lua_pushstring(L, "data.txt");
	File *named = luax_getfile(L, -1);
	EXPECT_EQ(named->getFilename(), "data.txt");
	EXPECT_EQ(named->getMode(), File::MODE_CLOSED);
	EXPECT_EQ(named->getReferenceCount(), 1);
	named->release();
	lua_pop(L, 1);

	ASSERT_EQ(lua->run("return fs.newFile('data.txt')", 1), "");
	File *held = luax_checkfile(L, -1);
	int refs = held->getReferenceCount();
	EXPECT_EQ(luax_getfile(L, -1), held);
	EXPECT_EQ(held->getReferenceCount(), refs);
	lua_pop(L, 1);
}

TEST_F(WrapTest, AFileOutlivesTheStateThatMadeIt)
{
	// As a File handed through a channel would, across a restart.
	ASSERT_EQ(lua->run("return fs.newFile('data.txt', 'r')", 1), "");
	File *kept = luax_checkfile(*lua, -1);
	// The pointer is only borrowed from the Lua value, so it needs a reference of its own before
	// the state closes.
	kept->retain();
	lua.reset();
	fs->release();
	fs = nullptr;

	ASSERT_TRUE(PHYSFS_isInit());
	FileData *fd = kept->read();
	EXPECT_EQ(std::string((const char *) fd->getData(), fd->getSize()), "some data");
	fd->release();
	// The File was the module's last holder, so releasing it shuts PhysicsFS down.
	kept->release();

	EXPECT_FALSE(PHYSFS_isInit());
	EXPECT_EQ(Module::getInstance<Filesystem>(Module::MODULE_FILESYSTEM), nullptr);
}

// Lines whose ends fall on the edges of the readers' buffers (1 KB, 4 KB and
// 64 KB in), read from a folder, a stored and a deflated archive, and a
// dropped file, by both iterators, against a plain split of the same text.
TEST_F(WrapTest, LinesAcrossBufferEdges)
{
	std::vector<std::string> texts;
	for (size_t edge : {(size_t) 1024, (size_t) 4096, (size_t) 65536})
	{
		// For the edge 1024 the CR is at offset 1023, the last byte of the first buffer, and the
		// LF at 1024, the first of the next. A reader that looks for the pair within one buffer
		// would leave the CR on the line.
		texts.push_back(std::string(edge - 1, 'a') + "\r\nCR before the edge, LF on it");
		texts.push_back(std::string(edge - 1, 'b') + "\nLF as the last byte before the edge\n");
		texts.push_back(std::string(edge, 'c') + "\nLF as the first byte after it");
		texts.push_back(std::string(edge, 'd'));
		// The text fills the buffer exactly and ends in a newline, which must not produce an extra
		// empty line.
		texts.push_back(std::string(edge - 1, 'e') + "\n");
	}
	std::string rows;
	// Row lengths vary and each third row ends in CRLF, so line ends fall at many different
	// offsets.
	for (int i = 0; rows.size() < 150000; i++)
		rows += "row " + std::to_string(i * 7919 % 100003) + (i % 3 ? "\n" : "\r\n");
	texts.push_back(rows);
	// The first line is longer than three 64 KB buffers, and the run of bare newlines is longer
	// than one. The expected result is 1 + 70000 + 1 = 70002 lines.
	texts.push_back(std::string(200000, 'f') + "\r\n" + std::string(70000, '\n') + "last");
	// A final CR with no LF after it is dropped as well, so the last line is "b".
	texts.push_back("ends in CR\nb\r");

	std::string folder = root + "/edges";
	for (size_t i = 0; i < texts.size(); i++)
	{
		// One copy is read straight from the game folder; the other is packed into the archives
		// and opened as a dropped file.
		put(game + "/edges/" + std::to_string(i) + ".txt", texts[i]);
		put(folder + "/" + std::to_string(i) + ".txt", texts[i]);
	}
	zip(folder, root + "/stored.zip", 0);
	zip(folder, root + "/deflated.zip", 9);
	for (const char *name : {"stored", "deflated"})
	{
		std::string archive = root + "/" + name + ".zip";
		fs->allowMountingForPath(archive);
		ASSERT_TRUE(fs->mount(archive.c_str(), name));
	}

	lua_State *L = *lua;
	// The reference split stops once it is past the end, so "a\n" gives one line. In compare(), a
	// surplus line fails against a missing entry, and the final count catches lines that never
	// came.
	ASSERT_EQ(lua->run(R"(
		function split(s)
			local out, at = {}, 1
			while at <= #s do
				local nl = s:find("\n", at, true)
				local line = s:sub(at, (nl or #s + 1) - 1)
				if line:sub(-1) == "\r" then line = line:sub(1, -2) end
				out[#out + 1] = line
				if not nl then break end
				at = nl + 1
			end
			return out
		end
		function compare(what, iterator, text)
			local want, n = split(text), 0
			for line in iterator do
				n = n + 1
				if line ~= want[n] then
					error(("%s: line %d is %q (%d bytes), not %q"):format(what, n, line:sub(1, 40), #line, (want[n] or "none"):sub(1, 40)))
				end
			end
			if n ~= #want then error(("%s: %d lines, not %d"):format(what, n, #want)) end
		end
	)"), "");

	for (size_t i = 0; i < texts.size(); i++)
	{
		SCOPED_TRACE(i);
		lua_pushlstring(L, texts[i].data(), texts[i].size());
		lua_setglobal(L, "text");
		std::string file = std::to_string(i) + ".txt";
		for (const char *dir : {"edges/", "stored/", "deflated/"})
			EXPECT_EQ(lua->run("local name = '" + std::string(dir) + file + "'\n"
				"compare(name .. ' fs.lines', fs.lines(name), text)\n"
				"compare(name .. ' File:lines', fs.newFile(name):lines(), text)"), "");

		// A dropped file has no read-ahead of its own.
		DroppedFile *dropped = new DroppedFile(folder + "/" + file);
		luax_pushtype(L, TYPE_DROPPED_FILE, dropped);
		// The Lua value keeps the object alive from here on, so the creating reference can go.
		dropped->release();
		lua_setglobal(L, "dropped");
		EXPECT_EQ(lua->run("compare('dropped File:lines', dropped:lines(), text) dropped = nil"), "");
	}
}
