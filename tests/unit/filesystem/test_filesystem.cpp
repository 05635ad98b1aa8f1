/*
 * Checks the path helpers as plain string functions, then drives a PhysicsFS-backed module against
 * real folders made by the fixture. Most fixture tests follow one path: set a source, set an
 * identity, write so that the save folder comes into being, then read back through the search path
 * and compare with what is on disk. The source and the fused flag can be set once in a boot cycle,
 * so the order of calls within a test matters. Tests that release the module null or replace the
 * fixture's fs pointer, because PhysicsFS state lives and dies with the module's last reference.
 */
#include "fs_fixture.h"
#include "testing.h"
#include "modules/filesystem/paths.h"
#include "modules/filesystem/physfs/File.h"
#include "common/StrongRef.h"

#include <physfs.h>
#include <unistd.h>

#include <algorithm>

using namespace dido;
using namespace dido::filesystem;

namespace
{

// Hands back a copy, so the FileData reference that read() gives the caller can be dropped here.
// The explicit size keeps embedded zero bytes. A missing file makes read() throw, which fails the
// calling test.
std::string readAll(physfs::Filesystem *fs, const char *name)
{
	FileData *fd = fs->read(name);
	std::string s((const char *) fd->getData(), fd->getSize());
	fd->release();
	return s;
}

} // anonymous

// Normalizing collapses runs of slashes and does nothing else: a trailing slash stays, so
// "/a//b///c/" becomes "/a/b/c/".
TEST(FilesystemPaths, Normalize)
{
	EXPECT_EQ(normalize("/a//b///c/"), "/a/b/c/");
	// Dot components must come through untouched, so a caller cannot rely on normalize() to
	// resolve "..".
	EXPECT_EQ(normalize("a/./../b"), "a/./../b");
	EXPECT_EQ(normalize("//"), "/");
	EXPECT_EQ(normalize(""), "");
}

// One trailing slash does not count as a component, so "/a/b/game/" and "/a/b/game.dido" share the
// base "/a/b". A file directly under the root has the base "/", while the root itself, a bare name
// and an empty path have none.
TEST(FilesystemPaths, BaseDirectory)
{
	EXPECT_EQ(getBaseDirectory("/a/b/game.dido"), "/a/b");
	EXPECT_EQ(getBaseDirectory("/a/b/game/"), "/a/b");
	EXPECT_EQ(getBaseDirectory("/game.dido"), "/");
	EXPECT_EQ(getBaseDirectory("game.dido"), "");
	EXPECT_EQ(getBaseDirectory("/"), "");
	EXPECT_EQ(getBaseDirectory(""), "");
}

// A match must end at a component boundary: "/g/game2" starts with the text "/g/game", but the
// next character is '2', not a slash. A path is within itself, and an empty base contains nothing.
TEST(FilesystemPaths, WithinComparesWholeComponents)
{
	EXPECT_TRUE(isPathWithin("/g/game", "/g/game"));
	EXPECT_TRUE(isPathWithin("/g/game/sub", "/g/game"));
	EXPECT_TRUE(isPathWithin("/g/game/sub", "/g/game/"));
	EXPECT_FALSE(isPathWithin("/g/game2", "/g/game"));
	EXPECT_FALSE(isPathWithin("/g/game2/sub", "/g/game"));
	EXPECT_FALSE(isPathWithin("/g", "/g/game"));
	EXPECT_FALSE(isPathWithin("/g/game", ""));
}

// An identity has to be a single folder name. Three dots make an ordinary name and pass, while "."
// and ".." are refused, as is anything holding a slash or backslash.
TEST(FilesystemPaths, Identities)
{
	for (const char *good : {"game", "my_game", "...", ".hidden", "a.b", "rezadori"})
		EXPECT_TRUE(isValidIdentity(good)) << good;
	for (const char *bad : {".", "..", "a/b", "../x", "/abs", "a\\b", "x/"})
		EXPECT_FALSE(isValidIdentity(bad)) << bad;
}

// The first call uses up the setting even though it passes the value already in force, so the
// later true is ignored.
TEST_F(FilesystemTest, FusedIsSetOnce)
{
	EXPECT_FALSE(fs->isFused());
	fs->setFused(false);
	fs->setFused(true);
	EXPECT_FALSE(fs->isFused());
}

TEST_F(FilesystemTest, SourceIsSetOnceButMayBeRetried)
{
	put(game + "/main.lua", "-- game");
	std::string other = root + "/other";
	put(other + "/main.lua", "-- other");

	// A failed attempt leaves the source empty and does not use up the one setting, so the next
	// call can still succeed.
	EXPECT_FALSE(fs->setSource((root + "/missing.dido").c_str()));
	EXPECT_EQ(fs->getSource(), "");
	EXPECT_TRUE(fs->setSource(game.c_str()));
	// This folder exists and would do as a source, so the refusal can come only from a source
	// being set already.
	EXPECT_FALSE(fs->setSource(other.c_str()));
	EXPECT_EQ(fs->getSource(), game);
	EXPECT_EQ(readAll(fs, "main.lua"), "-- game");
	EXPECT_EQ(fs->getSourceBaseDirectory(), root);
	EXPECT_EQ(fs->getRealDirectory("main.lua"), game);
}

// An unfused game saves under DIDO/<identity> in the application data folder; a fused one drops
// the DIDO level and saves directly under <identity>.
TEST_F(FilesystemTest, SaveDirectoryFollowsTheIdentity)
{
	ASSERT_TRUE(fs->setIdentity("game"));
	EXPECT_EQ(fs->getIdentity(), "game");
	EXPECT_EQ(fs->getSaveDirectory(), appdata() + "/DIDO/game");
	EXPECT_EQ(fs->getAppdataDirectory(), appdata());

	fs->release();
	fs = nullptr;
	// Doubled slashes in the application data path collapse.
	setenv("DIDO_APP_HOME", (home + "//").c_str(), 1);
	fs = newModule();
	fs->init("dido");
	fs->setFused(true);
	ASSERT_TRUE(fs->setIdentity("game"));
	EXPECT_EQ(fs->getSaveDirectory(), appdata() + "/game");
}

// A refused identity must leave the previous one fully in force, so the name and save folder are
// checked again after each bad value.
TEST_F(FilesystemTest, IdentitiesThatLeaveTheirFolderAreRefused)
{
	ASSERT_TRUE(fs->setIdentity("good"));
	for (const char *bad : {"", "..", ".", "../../escape", "a/b", "a\\b", "/etc"})
	{
		EXPECT_FALSE(fs->setIdentity(bad)) << bad;
		EXPECT_EQ(fs->getIdentity(), "good");
		EXPECT_EQ(fs->getSaveDirectory(), appdata() + "/DIDO/good");
	}
	fs->write("x.txt", "x", 1);
	EXPECT_TRUE(present(appdata() + "/DIDO/good/x.txt"));
	EXPECT_FALSE(present(appdata() + "/escape"));
}

TEST_F(FilesystemTest, WritesLandInTheSaveDirectory)
{
	// With no identity there is nowhere to write, so both calls report failure instead of
	// throwing.
	EXPECT_FALSE(fs->createDirectory("a"));
	EXPECT_FALSE(fs->remove("a"));

	ASSERT_TRUE(fs->setIdentity("saves"));
	// Setting an identity only names the folder. It is created by the first write.
	EXPECT_FALSE(present(appdata() + "/DIDO/saves"));
	EXPECT_FALSE(fs->exists("save.txt"));

	fs->write("save.txt", "hello", 5);
	// Appending continues at the end of the file: 5 bytes plus 6 give the size of 11 expected
	// below.
	fs->append("save.txt", " world", 6);
	EXPECT_EQ(get(appdata() + "/DIDO/saves/save.txt"), "hello world");
	EXPECT_EQ(readAll(fs, "save.txt"), "hello world");
	EXPECT_EQ(fs->getSize("save.txt"), 11);
	EXPECT_EQ(fs->getRealDirectory("save.txt"), appdata() + "/DIDO/saves");
	EXPECT_GT(fs->getLastModified("save.txt"), 0);

	EXPECT_TRUE(fs->createDirectory("deep/er"));
	EXPECT_TRUE(fs->isDirectory("deep/er"));
	EXPECT_FALSE(fs->isFile("deep/er"));
	EXPECT_TRUE(fs->isFile("save.txt"));
	EXPECT_TRUE(fs->remove("deep/er"));
	EXPECT_FALSE(fs->exists("deep/er"));
}

// With the home folder gone, setIdentity() still succeeds, and the first write has to create the
// whole chain of parents.
TEST_F(FilesystemTest, AMissingHomeIsMade)
{
	run("rm -rf '" + home + "'");
	ASSERT_TRUE(fs->setIdentity("fresh"));
	fs->write("first.txt", "1", 1);
	EXPECT_EQ(get(appdata() + "/DIDO/fresh/first.txt"), "1");
}

// Changing identity takes the old save folder off the search path, though its files stay on disk.
TEST_F(FilesystemTest, ANewIdentityLeavesTheOldSavesBehind)
{
	ASSERT_TRUE(fs->setIdentity("first"));
	fs->write("only-first.txt", "1", 1);
	EXPECT_TRUE(fs->exists("only-first.txt"));

	ASSERT_TRUE(fs->setIdentity("second"));
	EXPECT_FALSE(fs->exists("only-first.txt"));
	// The write directory is closed at the switch and reopened by the next write. Were it left
	// open, that write would land in the first identity's folder.
	EXPECT_EQ(PHYSFS_getWriteDir(), nullptr);

	fs->write("two.txt", "2", 1);
	EXPECT_TRUE(present(appdata() + "/DIDO/second/two.txt"));
	EXPECT_TRUE(fs->exists("two.txt"));
}

// The append flag has no folder to act on here, so the mount happens at the first write, and then
// in front of the game. Both files share a name, which makes the search order visible.
TEST_F(FilesystemTest, FirstWriteMountsTheSaveDirectoryInFront)
{
	put(game + "/data.txt", "from game");
	ASSERT_TRUE(fs->setSource(game.c_str()));
	// Searched after the game, but the folder does not exist yet.
	ASSERT_TRUE(fs->setIdentity("front", true));
	fs->write("data.txt", "from save", 9);
	EXPECT_EQ(readAll(fs, "data.txt"), "from save");
}

// Here the save folder exists before the identity is set, so it is mounted at once, behind the
// game, and a later write must not move it.
TEST_F(FilesystemTest, AnExistingSaveDirectoryKeepsItsPlace)
{
	put(game + "/data.txt", "from game");
	put(appdata() + "/DIDO/behind/data.txt", "from save");
	ASSERT_TRUE(fs->setSource(game.c_str()));
	ASSERT_TRUE(fs->setIdentity("behind", true));
	fs->write("other.txt", "x", 1);
	EXPECT_EQ(readAll(fs, "data.txt"), "from game");

	// Setting the same identity again with the flag off moves the folder to the front, so the same
	// name now resolves to the save.
	ASSERT_TRUE(fs->setIdentity("behind", false));
	EXPECT_EQ(readAll(fs, "data.txt"), "from save");
}

TEST_F(FilesystemTest, MountRefusals)
{
	put(game + "/inner/x.txt", "x");
	zip(game + "/inner", game + "/inner.zip", 0);
	ASSERT_TRUE(fs->setSource(game.c_str()));
	ASSERT_TRUE(fs->setIdentity("mounts"));

	// The inner.zip archive exists and can be found, but it lies inside the game source, which is
	// reason enough to refuse it.
	for (const char *path : {"", "..", "a/../b", "/", "inner.zip", "missing.zip"})
		EXPECT_FALSE(fs->mount(path, "m")) << path;
	EXPECT_FALSE(fs->mount(nullptr, "m"));
	EXPECT_FALSE(fs->unmount("inner.zip"));
	EXPECT_FALSE(fs->unmount("missing.zip"));
}

// An archive in the save folder may be mounted by its plain name, and files inside it report the
// archive's own path as their real directory.
TEST_F(FilesystemTest, MountFromTheSaveDirectory)
{
	put(root + "/pack/level.txt", "level one");
	zip(root + "/pack", root + "/pack.zip", 9);
	ASSERT_TRUE(fs->setSource(game.c_str()));
	ASSERT_TRUE(fs->setIdentity("mounts"));

	// Copying the archive through write() puts it in the save folder, where mount() accepts it.
	std::string bytes = get(root + "/pack.zip");
	fs->write("pack.zip", bytes.data(), (int64_t) bytes.size());

	EXPECT_TRUE(fs->mount("pack.zip", "dlc"));
	EXPECT_EQ(readAll(fs, "dlc/level.txt"), "level one");
	EXPECT_EQ(fs->getRealDirectory("dlc/level.txt"), appdata() + "/DIDO/mounts/pack.zip");

	EXPECT_TRUE(fs->unmount("pack.zip"));
	EXPECT_FALSE(fs->exists("dlc/level.txt"));
	// Nothing is mounted under that name any more, so a second unmount reports failure.
	EXPECT_FALSE(fs->unmount("pack.zip"));
}

TEST_F(FilesystemTest, SourcePrefixIsNotTheSource)
{
	// /x/game must not shut out archives found in /x/game2.
	std::string game2 = root + "/game2";
	put(game2 + "/pack/level.txt", "from game2");
	zip(game2 + "/pack", game2 + "/pack.zip", 0);
	ASSERT_TRUE(fs->setSource(game.c_str()));

	// The folder must be allowed before it can be mounted by its full path. The null mount point
	// puts its contents at the root, which is why "pack.zip" is found without a prefix.
	fs->allowMountingForPath(game2);
	ASSERT_TRUE(fs->mount(game2.c_str(), nullptr));
	ASSERT_EQ(fs->getRealDirectory("pack.zip"), game2);

	EXPECT_TRUE(fs->mount("pack.zip", "p"));
	EXPECT_EQ(readAll(fs, "p/level.txt"), "from game2");
}

TEST_F(FilesystemTest, AllowedPathsMountAsTheyStand)
{
	std::string dropped = root + "/dropped folder";
	put(dropped + "/note.txt", "dropped");
	// A full path is refused until it has been allowed; allowing it twice below does no harm.
	EXPECT_FALSE(fs->mount(dropped.c_str(), "d"));

	fs->allowMountingForPath(dropped);
	fs->allowMountingForPath(dropped);
	EXPECT_TRUE(fs->isRealDirectory(dropped));
	EXPECT_FALSE(fs->isRealDirectory(dropped + "/note.txt"));
	EXPECT_TRUE(fs->mount(dropped.c_str(), "d"));
	EXPECT_EQ(readAll(fs, "d/note.txt"), "dropped");
	EXPECT_TRUE(fs->unmount(dropped.c_str()));
	EXPECT_FALSE(fs->exists("d/note.txt"));
}

// The folder holding the game can be mounted without being allowed first, but only once the game
// is fused.
TEST_F(FilesystemTest, FusedGameMayMountItsFolder)
{
	put(root + "/beside.txt", "beside");
	ASSERT_TRUE(fs->setSource(game.c_str()));
	EXPECT_FALSE(fs->mount(root.c_str(), "base"));
	fs->setFused(true);
	EXPECT_TRUE(fs->mount(root.c_str(), "base"));
	EXPECT_EQ(readAll(fs, "base/beside.txt"), "beside");
}

TEST_F(FilesystemTest, Queries)
{
	put(game + "/dir/a.txt", "a");
	put(game + "/dir/b.txt", "b");
	ASSERT_TRUE(fs->setSource(game.c_str()));

	std::vector<std::string> items;
	fs->getDirectoryItems("missing", items);
	EXPECT_TRUE(items.empty());
	fs->getDirectoryItems("dir", items);
	// Sorted first, so the test does not depend on the order of enumeration.
	std::sort(items.begin(), items.end());
	EXPECT_EQ(items, (std::vector<std::string>{"a.txt", "b.txt"}));

	EXPECT_TRUE(fs->isDirectory("dir"));
	EXPECT_TRUE(fs->isFile("dir/a.txt"));
	EXPECT_FALSE(fs->exists("dir/c.txt"));
	// A missing file makes these four calls throw, whereas exists() just returns false and a
	// missing directory lists as empty.
	EXPECT_EQ(thrown([&]() { fs->getRealDirectory("dir/c.txt"); }), "File does not exist.");
	EXPECT_EQ(thrown([&]() { fs->getLastModified("dir/c.txt"); }), "Could not determine file modification date.");
	EXPECT_EQ(thrown([&]() { fs->getSize("dir/c.txt"); }), "Could not open file dir/c.txt. Does not exist.");
	EXPECT_EQ(thrown([&]() { fs->read("dir/c.txt"); }), "Could not open file dir/c.txt. Does not exist.");
}

TEST_F(FilesystemTest, Symlinks)
{
	put(game + "/real.txt", "real");
	ASSERT_EQ(symlink("real.txt", (game + "/link.txt").c_str()), 0);
	ASSERT_TRUE(fs->setSource(game.c_str()));

	EXPECT_TRUE(fs->areSymlinksEnabled());
	EXPECT_TRUE(fs->isSymlink("link.txt"));
	EXPECT_TRUE(fs->isFile("link.txt"));
	EXPECT_EQ(readAll(fs, "link.txt"), "real");

	// Takes effect without remounting: the link vanishes from lookups while its target stays
	// visible.
	fs->setSymlinksEnabled(false);
	EXPECT_FALSE(fs->areSymlinksEnabled());
	EXPECT_FALSE(fs->exists("link.txt"));
	EXPECT_TRUE(fs->exists("real.txt"));
}

// Before init, calls with a boolean result return false and getLastModified() returns -1, while
// getRealDirectory() and read() throw.
TEST_F(FilesystemTest, NothingWorksBeforeInit)
{
	fs->release();
	fs = newModule();
	EXPECT_FALSE(PHYSFS_isInit());
	EXPECT_FALSE(fs->setSource(game.c_str()));
	EXPECT_FALSE(fs->setIdentity("x"));
	EXPECT_FALSE(fs->exists("x"));
	EXPECT_FALSE(fs->createDirectory("x"));
	EXPECT_FALSE(fs->mount("x", "y"));
	EXPECT_EQ(fs->getLastModified("x"), -1);
	EXPECT_EQ(thrown([&]() { fs->getRealDirectory("x"); }), "PhysFS is not initialized.");
	EXPECT_EQ(thrown([&]() { fs->read("x"); }), "PhysFS is not initialized.");
}

// In a new boot cycle init() clears the source, identity, fused flag, require path, mounts and
// write directory.
TEST_F(FilesystemTest, SecondInitStartsAFreshCycle)
{
	put(game + "/main.lua", "-- one");
	std::string next = root + "/next";
	put(next + "/main.lua", "-- two");

	ASSERT_TRUE(fs->setSource(game.c_str()));
	fs->setFused(true);
	ASSERT_TRUE(fs->setIdentity("cycle"));
	fs->write("save.txt", "s", 1);
	fs->setRequirePath({"lib/?.lua"});

	// A Lua thread kept the module alive: the next boot initialises it again.
	Module::beginBootCycle();
	EXPECT_NO_THROW(fs->init("dido"));
	EXPECT_EQ(fs->getSource(), "");
	EXPECT_EQ(fs->getIdentity(), "");
	EXPECT_EQ(fs->getSaveDirectory(), "");
	EXPECT_FALSE(fs->isFused());
	EXPECT_EQ(fs->getRequirePath(), (std::vector<std::string>{"?.lua", "?/init.lua"}));
	EXPECT_FALSE(fs->exists("main.lua"));
	EXPECT_FALSE(fs->exists("save.txt"));
	EXPECT_EQ(PHYSFS_getWriteDir(), nullptr);

	// Both set-once values are accepted again. The save path regains its DIDO level, which shows
	// that the earlier fused state is gone.
	EXPECT_TRUE(fs->setSource(next.c_str()));
	fs->setFused(false);
	ASSERT_TRUE(fs->setIdentity("cycle"));
	EXPECT_EQ(readAll(fs, "main.lua"), "-- two");
	EXPECT_EQ(fs->getSaveDirectory(), appdata() + "/DIDO/cycle");
}

// Without a new boot cycle a second init() changes nothing, and the write directory still works
// afterwards.
TEST_F(FilesystemTest, SecondInitInOneCycleKeepsTheGame)
{
	put(game + "/main.lua", "-- game");
	ASSERT_TRUE(fs->setSource(game.c_str()));
	fs->setFused(false);
	ASSERT_TRUE(fs->setIdentity("kept"));
	fs->write("save.txt", "s", 1);
	fs->setRequirePath({"lib/?.lua"});

	EXPECT_NO_THROW(fs->init("dido"));
	EXPECT_EQ(fs->getSource(), game);
	EXPECT_EQ(fs->getIdentity(), "kept");
	EXPECT_EQ(readAll(fs, "main.lua"), "-- game");
	EXPECT_EQ(readAll(fs, "save.txt"), "s");
	EXPECT_EQ(fs->getRequirePath(), (std::vector<std::string>{"lib/?.lua"}));
	fs->write("after.txt", "a", 1);
	EXPECT_EQ(get(appdata() + "/DIDO/kept/after.txt"), "a");
}

TEST_F(FilesystemTest, FileOutlivesItsModule)
{
	put(game + "/kept.txt", "still here");
	ASSERT_TRUE(fs->setSource(game.c_str()));

	File *f = fs->newFile("kept.txt");
	ASSERT_TRUE(f->open(File::MODE_READ));
	fs->release();
	fs = nullptr;

	// The File holds the module, so PhysicsFS and its handle stay valid.
	ASSERT_TRUE(PHYSFS_isInit());
	FileData *fd = f->read();
	EXPECT_EQ(std::string((const char *) fd->getData(), fd->getSize()), "still here");
	fd->release();
	// This drops the last reference to the module, which shuts PhysicsFS down and clears the
	// registered instance.
	f->release();

	EXPECT_FALSE(PHYSFS_isInit());
	EXPECT_EQ(Module::getInstance<Filesystem>(Module::MODULE_FILESYSTEM), nullptr);
}

TEST_F(FilesystemTest, UserDirectoryPrefixIsNotTheUserDirectory)
{
	// Fixed once per process; an application home beside it that merely
	// starts with its text must not be written from inside it.
	std::string user = fs->getUserDirectory();
	fs->release();
	fs = nullptr;

	// Cutting off the user directory as bare text would leave "x" and send the file to <user>/x,
	// the path checked below.
	std::string beside = user + "x";
	setenv("DIDO_APP_HOME", beside.c_str(), 1);
	fs = newModule();
	fs->init("dido");
	ASSERT_TRUE(fs->setIdentity("prefix"));
	fs->write("f.txt", "f", 1);

	EXPECT_EQ(get(beside + "/Library/Application Support/DIDO/prefix/f.txt"), "f");
	EXPECT_FALSE(present(user + "/x"));
	run("rm -rf '" + beside + "'");
	// rmdir removes a folder only when it is empty, so a parent that still holds something stays.
	rmdir(getBaseDirectory(beside).c_str());
}
