// The filesystem module from several threads at once, under ThreadSanitizer:
// settings set and read together, first writes into a fresh save folder, and
// writes while the identity moves.
#include "../../unit/filesystem/fs_fixture.h"

#include <atomic>
#include <set>
#include <thread>
#include <vector>

using namespace dido;
using namespace dido::filesystem;

namespace
{

const int ROUNDS = 20;

// Copies by size, so zero bytes survive, and copies before release() because the data belongs to
// the FileData.
std::string readAll(physfs::Filesystem *fs, const std::string &name)
{
	FileData *fd = fs->read(name.c_str());
	std::string s((const char *) fd->getData(), fd->getSize());
	fd->release();
	return s;
}

// Runs every function on its own thread until all of them have returned.
void together(const std::vector<std::function<void()>> &fns)
{
	// All threads are started before the first join, so the functions really overlap. None may let
	// an exception out: that would end the process.
	std::vector<std::thread> threads;
	for (const auto &fn : fns)
		threads.emplace_back(fn);
	for (auto &t : threads)
		t.join();
}

} // anonymous

TEST_F(FilesystemTest, SettingsSetAndReadTogether)
{
	// Everything the readers compare with a fixed value is set up here, before a second thread
	// exists.
	put(game + "/asset.txt", "asset");
	put(root + "/extra/extra.txt", "extra");
	ASSERT_TRUE(fs->setSource(game.c_str()));
	fs->setFused(false);
	ASSERT_TRUE(fs->setIdentity("a"));
	fs->allowMountingForPath(root + "/extra");

	// The two lists differ in length and content, so a list read halfway through a change equals
	// neither.
	const std::vector<std::string> pathsA = {"?.lua", "?/init.lua"};
	const std::vector<std::string> pathsB = {"lib/?.lua", "", "other/?/init.lua"};
	const std::set<std::string> saves = {appdata() + "/DIDO/a", appdata() + "/DIDO/b"};

	std::atomic<bool> stop(false);
	std::atomic<int> wrong(0);
	// Failures are only counted while the threads run, and checked once after the joins.
	auto expect = [&](bool ok) { if (!ok) wrong++; };

	std::thread setter([&]() {
		for (int i = 0; i < 400; i++)
		{
			// The name alternates every round and the flag is true every third, so within six
			// rounds both names are set with both flag values.
			expect(fs->setIdentity(i % 2 ? "b" : "a", i % 3 == 0));
			fs->setRequirePath(i % 2 ? pathsB : pathsA);
			fs->setFused(i % 2 == 0);
			fs->setSymlinksEnabled(true);
			expect(fs->mount((root + "/extra").c_str(), "extra"));
			fs->unmount((root + "/extra").c_str());
		}
		stop = true;
	});

	auto reader = [&]() {
		while (!stop)
		{
			std::string id = fs->getIdentity();
			expect(id == "a" || id == "b");
			// Checked against both folders and not against the id just read: the setter may move
			// the identity between the two calls.
			expect(saves.count(fs->getSaveDirectory()) == 1);
			std::vector<std::string> paths = fs->getRequirePath();
			expect(paths == pathsA || paths == pathsB);
			expect(fs->getSource() == game);
			expect(fs->getSourceBaseDirectory() == root);
			expect(fs->getAppdataDirectory() == appdata());
			expect(!fs->getWorkingDirectory().empty());
			expect(fs->getRealDirectory("asset.txt") == game);
			expect(readAll(fs, "asset.txt") == "asset");
			expect(fs->isFile("asset.txt") && !fs->isDirectory("asset.txt"));
			// The setter changes this all the time, so either answer is right. This call and those
			// after it are made only for the race detector to watch.
			fs->isFused();
			fs->exists("extra/extra.txt");
			std::vector<std::string> items;
			fs->getDirectoryItems("", items);
		}
	};

	together({reader, reader, reader});
	setter.join();
	EXPECT_EQ(wrong.load(), 0);
}

TEST_F(FilesystemTest, FirstWritesIntoAFreshSaveFolder)
{
	const int writers = 8;
	for (int round = 0; round < ROUNDS; round++)
	{
		std::string id = "fresh" + std::to_string(round);
		// Set before the threads start and new each round, so all eight writers meet a save folder
		// that nobody has written to yet.
		ASSERT_TRUE(fs->setIdentity(id.c_str()));

		std::atomic<int> failures(0);
		std::vector<std::function<void()>> fns;
		for (int w = 0; w < writers; w++)
		{
			// w is copied, since the loop moves on before the thread runs. The rest can be
			// references because together() joins before they go out of scope.
			fns.push_back([&, w]() {
				std::string name = "t" + std::to_string(w) + ".txt";
				try
				{
					// Each file holds its own name, so content that landed in the wrong file
					// shows.
					fs->write(name.c_str(), name.data(), (int64_t) name.size());
				}
				catch (const std::exception &)
				{
					failures++;
				}
			});
		}
		together(fns);

		EXPECT_EQ(failures.load(), 0) << id;
		std::string save = appdata() + "/DIDO/" + id;
		for (int w = 0; w < writers; w++)
		{
			std::string name = "t" + std::to_string(w) + ".txt";
			// Read by its full path on disk, so a file written to another folder isn't found here.
			EXPECT_EQ(get(save + "/" + name), name) << id;
		}
		// Only the files written: no folders made inside the save folder.
		std::vector<std::string> items;
		fs->getDirectoryItems("", items);
		EXPECT_EQ(items.size(), (size_t) writers) << id;
		EXPECT_FALSE(present(save + "/Library")) << id;
	}
}

TEST_F(FilesystemTest, WritesLandInTheIdentityOfTheirOpen)
{
	std::atomic<bool> stop(false);
	std::atomic<int> failures(0);
	std::atomic<int> written(0);
	std::string firstFailure;
	ASSERT_TRUE(fs->setIdentity("x"));

	std::thread mover([&]() {
		for (int i = 0; i < 200; i++)
			fs->setIdentity(i % 2 ? "y" : "x");
		stop = true;
	});

	auto writer = [&](int w) {
		// At least ten rounds each, even if the mover is done before a writer starts: the four
		// writers leave 40 files or more.
		for (int n = 0; !stop || n < 10; n++)
		{
			// Writer and round make the name unique, as in w2-7.txt, so no write replaces another
			// and files can be counted against writes.
			std::string name = "w" + std::to_string(w) + "-" + std::to_string(n) + ".txt";
			try
			{
				fs->write(name.c_str(), name.data(), (int64_t) name.size());
				fs->createDirectory(("d" + std::to_string(w)).c_str());
				written++;
			}
			catch (const std::exception &e)
			{
				// Only the thread that raises the count from 0 stores its message, so the string
				// has one writer. It is read after the joins.
				if (failures++ == 0)
					firstFailure = e.what();
			}
		}
	};

	together({[&]() { writer(0); }, [&]() { writer(1); }, [&]() { writer(2); }, [&]() { writer(3); }});
	mover.join();

	EXPECT_EQ(failures.load(), 0) << firstFailure;
	// Every file is whole, in exactly one of the two save folders, and nothing
	// was written beside them.
	int found = 0;
	for (const char *id : {"x", "y"})
	{
		std::string save = appdata() + "/DIDO/" + id;
		EXPECT_FALSE(present(save + "/Library"));
		run("ls '" + save + "' > '" + root + "/list.txt'");
		std::istringstream names(get(root + "/list.txt"));
		for (std::string name; std::getline(names, name);)
		{
			// Skips the folders d0 to d3 that the writers also made.
			if (name[0] == 'w')
			{
				EXPECT_EQ(get(save + "/" + name), name);
				found++;
			}
		}
	}
	// A lost file would make found too small, and one present in both folders would be counted
	// twice.
	EXPECT_EQ(found, written.load());
	// With -A names that start with a dot are listed too, so hidden leftovers fail the test as
	// well.
	run("ls -A '" + appdata() + "/DIDO' > '" + root + "/list.txt'");
	std::istringstream folders(get(root + "/list.txt"));
	for (std::string name; std::getline(folders, name);)
		EXPECT_TRUE(name == "x" || name == "y") << name;
}
