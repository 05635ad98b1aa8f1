/*
 * Exercises the filesystem module's File and DroppedFile against real folders: open modes,
 * reading, writing, buffering and positioned reads. Each test starts with a game folder holding a
 * ten-byte and an empty file, and an identity that decides where writes land. Files are reached by
 * virtual name through the module, while results are checked on disk by real path. Failures come
 * in two kinds, a false return or an exception, and the tests pin down which one each call uses.
 */
#include "fs_fixture.h"
#include "modules/filesystem/physfs/File.h"
#include "modules/filesystem/DroppedFile.h"
#include "common/StrongRef.h"

#include <functional>
#include <vector>

using namespace dido;
using namespace dido::filesystem;

namespace
{

class FileTest : public FilesystemTest
{
protected:
	// The base SetUp makes the folders and the module, so it has to run first. The identity
	// "files" is the folder name that saved() builds on.
	void SetUp() override
	{
		FilesystemTest::SetUp();
		put(game + "/ten.txt", "0123456789");
		put(game + "/empty.txt", "");
		ASSERT_TRUE(fs->setSource(game.c_str()));
		ASSERT_TRUE(fs->setIdentity("files"));
	}

	// Nothing is opened or looked up here, so names that do not exist work too. The release drops
	// the reference from newFile and leaves the returned one as the holder.
	StrongRef<File> file(const std::string &name)
	{
		File *f = fs->newFile(name.c_str());
		StrongRef<File> ref(f);
		f->release();
		return ref;
	}

	// Returns a marker when nothing is thrown, so a missing exception shows up as a plain string
	// mismatch.
	static std::string message(const std::function<void()> &fn)
	{
		try
		{
			fn();
		}
		catch (const std::exception &e)
		{
			return e.what();
		}
		return "no error";
	}

	// Takes over the caller's reference, which lets a read be passed straight in. The explicit
	// length keeps zero bytes in the text.
	static std::string contents(FileData *fd)
	{
		std::string s((const char *) fd->getData(), fd->getSize());
		fd->release();
		return s;
	}

	std::string saved(const std::string &name) const { return appdata() + "/DIDO/files/" + name; }
};

} // anonymous

TEST_F(FileTest, OpenModes)
{
	auto f = file("ten.txt");
	// Opening with MODE_CLOSED succeeds and changes nothing, whether the file is closed as here or
	// open for reading as below.
	EXPECT_TRUE(f->open(File::MODE_CLOSED));
	EXPECT_EQ(f->getMode(), File::MODE_CLOSED);
	EXPECT_FALSE(f->isOpen());

	EXPECT_TRUE(f->open(File::MODE_READ));
	EXPECT_TRUE(f->isOpen());
	// Already open: refused, the mode stays.
	EXPECT_FALSE(f->open(File::MODE_READ));
	EXPECT_FALSE(f->open(File::MODE_WRITE));
	EXPECT_EQ(f->getMode(), File::MODE_READ);
	EXPECT_TRUE(f->open(File::MODE_CLOSED));
	EXPECT_EQ(f->getMode(), File::MODE_READ);

	EXPECT_TRUE(f->close());
	EXPECT_FALSE(f->close());
	EXPECT_EQ(f->getMode(), File::MODE_CLOSED);
	// Without a handle the position is -1, the end counts as reached and a seek fails, all without
	// throwing.
	EXPECT_EQ(f->tell(), -1);
	EXPECT_TRUE(f->isEOF());
	EXPECT_FALSE(f->seek(0));
}

TEST_F(FileTest, MissingFileIsReportedBeforeOpening)
{
	// read and getSize open a closed file themselves, so they give the same error as open.
	EXPECT_EQ(message([&]() { file("nope.txt")->open(File::MODE_READ); }), "Could not open file nope.txt. Does not exist.");
	EXPECT_EQ(message([&]() { file("nope.txt")->read(); }), "Could not open file nope.txt. Does not exist.");
	EXPECT_EQ(message([&]() { file("nope.txt")->getSize(); }), "Could not open file nope.txt. Does not exist.");
}

TEST_F(FileTest, ReadClampsToTheEnd)
{
	auto f = file("ten.txt");
	ASSERT_TRUE(f->open(File::MODE_READ));
	// From 7 just three of the ten bytes are left, so a request for 10 returns "789" and the
	// position stops at 10. There -1 is accepted and finds nothing more, while -2 throws.
	ASSERT_TRUE(f->seek(7));
	EXPECT_EQ(contents(f->read(10)), "789");
	EXPECT_EQ(f->tell(), 10);
	EXPECT_EQ(contents(f->read(-1)), "");
	EXPECT_EQ(contents(f->read(0)), "");
	EXPECT_EQ(message([&]() { f->read(-2); }), "Invalid read size.");

	auto e = file("empty.txt");
	EXPECT_EQ(contents(e->read()), "");
}

TEST_F(FileTest, ReadOfAClosedFileOpensAndClosesIt)
{
	auto f = file("ten.txt");
	// Each read of a closed file starts from the beginning again, because the position goes with
	// the temporary handle.
	EXPECT_EQ(contents(f->read(4)), "0123");
	EXPECT_FALSE(f->isOpen());
	EXPECT_EQ(contents(f->read(4)), "0123");

	// An open file moves on.
	ASSERT_TRUE(f->open(File::MODE_READ));
	EXPECT_EQ(contents(f->read(4)), "0123");
	EXPECT_EQ(contents(f->read(4)), "4567");
	EXPECT_TRUE(f->isOpen());
	EXPECT_EQ(f->getSize(), 10);
}

TEST_F(FileTest, WrongModeForTheOperation)
{
	auto r = file("ten.txt");
	ASSERT_TRUE(r->open(File::MODE_READ));
	// A refused operation throws but leaves the file open in its mode.
	EXPECT_EQ(message([&]() { r->write("x", 1); }), "File is not opened for writing.");
	EXPECT_EQ(message([&]() { r->flush(); }), "File is not opened for writing.");
	EXPECT_EQ(r->getMode(), File::MODE_READ);

	auto w = file("out.txt");
	ASSERT_TRUE(w->open(File::MODE_WRITE));
	char buf[4];
	EXPECT_EQ(message([&]() { w->read(buf, 4); }), "File is not opened for reading.");
	EXPECT_EQ(message([&]() { w->write("x", -1); }), "Invalid write size.");
	EXPECT_EQ(w->getMode(), File::MODE_WRITE);
}

TEST_F(FileTest, WriteAndAppendMakeTheSaveDirectory)
{
	// Setting the identity does not make the folder; it appears through the first write. An empty
	// name makes saved() give the folder itself.
	EXPECT_FALSE(present(saved("")));
	auto w = file("log.txt");
	ASSERT_TRUE(w->open(File::MODE_WRITE));
	EXPECT_TRUE(w->write("one\n", 4));
	ASSERT_TRUE(w->close());

	auto a = file("log.txt");
	ASSERT_TRUE(a->open(File::MODE_APPEND));
	EXPECT_TRUE(a->write("two\n", 4));
	ASSERT_TRUE(a->close());

	EXPECT_EQ(get(saved("log.txt")), "one\ntwo\n");
	EXPECT_EQ(contents(file("log.txt")->read()), "one\ntwo\n");
}

TEST_F(FileTest, WriteOfDataIsCutToTheData)
{
	FileData *data = new FileData(3, "abc");
	memcpy(data->getData(), "abc", 3);

	auto w = file("data.txt");
	ASSERT_TRUE(w->open(File::MODE_WRITE));
	// The size is cut to the three bytes held: 100 writes abc, 1 writes a, and no size writes abc,
	// giving abcaabc. The data stays the caller's to release.
	EXPECT_TRUE(w->write(data, 100));
	EXPECT_TRUE(w->write(data, 1));
	EXPECT_TRUE(w->write(data));
	ASSERT_TRUE(w->close());
	data->release();

	EXPECT_EQ(get(saved("data.txt")), "abcaabc");
}

TEST_F(FileTest, BufferSettings)
{
	int64_t size = -1;

	auto f = file("ten.txt");
	// While closed, a File remembers the size even for BUFFER_NONE; once open, the same call
	// reports 0.
	EXPECT_TRUE(f->setBuffer(File::BUFFER_NONE, 100));
	EXPECT_EQ(f->getBuffer(size), File::BUFFER_NONE);
	EXPECT_EQ(size, 100);

	EXPECT_TRUE(f->setBuffer(File::BUFFER_FULL, 512));
	// A negative size is refused and the earlier mode and size stay in force.
	EXPECT_FALSE(f->setBuffer(File::BUFFER_LINE, -1));
	EXPECT_EQ(f->getBuffer(size), File::BUFFER_FULL);
	EXPECT_EQ(size, 512);

	// Applied at open; none drops the size once open.
	ASSERT_TRUE(f->open(File::MODE_READ));
	EXPECT_EQ(f->getBuffer(size), File::BUFFER_FULL);
	EXPECT_EQ(size, 512);
	EXPECT_TRUE(f->setBuffer(File::BUFFER_NONE, 100));
	EXPECT_EQ(f->getBuffer(size), File::BUFFER_NONE);
	EXPECT_EQ(size, 0);

	DroppedFile *d = new DroppedFile(game + "/ten.txt");
	// Unlike File, a DroppedFile reports size 0 for BUFFER_NONE even while closed.
	EXPECT_TRUE(d->setBuffer(File::BUFFER_NONE, 100));
	EXPECT_EQ(d->getBuffer(size), File::BUFFER_NONE);
	EXPECT_EQ(size, 0);
	EXPECT_FALSE(d->setBuffer(File::BUFFER_FULL, -5));
	EXPECT_EQ(d->getBuffer(size), File::BUFFER_NONE);
	d->release();
}

TEST_F(FileTest, LineBufferFlushesAtANewline)
{
	// A file being replaced holds what was flushed; its name shows it at close.
	auto w = file("lines.txt");
	ASSERT_TRUE(w->setBuffer(File::BUFFER_LINE, 64));
	ASSERT_TRUE(w->open(File::MODE_WRITE));
	EXPECT_TRUE(w->write("abc", 3));
	// The three bytes fit the 64-byte buffer and hold no newline, so the file is still empty while
	// tell already counts them. The newline then sends out all five.
	EXPECT_EQ(w->getSize(), 0);
	EXPECT_EQ(w->tell(), 3);
	EXPECT_TRUE(w->write("d\n", 2));
	EXPECT_EQ(w->getSize(), 5);
	ASSERT_TRUE(w->close());
	EXPECT_EQ(get(saved("lines.txt")), "abcd\n");

	auto full = file("full.txt");
	ASSERT_TRUE(full->setBuffer(File::BUFFER_FULL, 64));
	ASSERT_TRUE(full->open(File::MODE_APPEND));
	EXPECT_TRUE(full->write("a\n", 2));
	// With full buffering a newline flushes nothing. get also returns an empty string for a
	// missing file, so this shows just that no bytes have arrived.
	EXPECT_EQ(get(saved("full.txt")), "");
	EXPECT_TRUE(full->flush());
	EXPECT_EQ(get(saved("full.txt")), "a\n");
}

TEST_F(FileTest, Extensions)
{
	// The extension is what follows the last dot of the whole name, folders included, so
	// "levels.v2/map" gives "v2/map".
	EXPECT_EQ(file("archive.tar.gz")->getExtension(), "gz");
	EXPECT_EQ(file("levels.v2/map")->getExtension(), "v2/map");
	EXPECT_EQ(file("noext")->getExtension(), "");
	DroppedFile *d = new DroppedFile("/x/y.png");
	EXPECT_EQ(d->getExtension(), "png");
	d->release();
}

TEST_F(FileTest, DroppedFile)
{
	std::string path = root + "/dropped.bin";

	DroppedFile *d = new DroppedFile(path);
	// For a missing file getSize returns -1, where File throws.
	EXPECT_EQ(d->getSize(), -1);
	try
	{
		d->open(File::MODE_READ);
		ADD_FAILURE() << "opened a missing file";
	}
	catch (const std::exception &e)
	{
		EXPECT_EQ(std::string(e.what()), "Could not open file " + path + ". Does not exist.");
	}
	EXPECT_EQ(d->getMode(), File::MODE_CLOSED);

	ASSERT_TRUE(d->open(File::MODE_WRITE));
	EXPECT_TRUE(d->write("hello world", 11));
	EXPECT_TRUE(d->flush());
	ASSERT_TRUE(d->close());
	EXPECT_EQ(d->getSize(), 11);

	EXPECT_EQ(contents(d->read(5)), "hello");
	EXPECT_FALSE(d->isOpen());

	ASSERT_TRUE(d->open(File::MODE_READ));
	EXPECT_TRUE(d->seek(6));
	EXPECT_EQ(d->tell(), 6);
	EXPECT_EQ(contents(d->read()), "world");
	char buf[4];
	try
	{
		// A read into a caller's buffer refuses -1, although File's read without a buffer accepts
		// it.
		d->read(buf, -1);
		ADD_FAILURE() << "read -1";
	}
	catch (const std::exception &e)
	{
		EXPECT_STREQ(e.what(), "Invalid read size.");
	}
	d->release();

	// A write that cannot open keeps its mode without a handle and may try again.
	DroppedFile *bad = new DroppedFile(root + "/no/such/folder/x");
	EXPECT_FALSE(bad->open(File::MODE_WRITE));
	EXPECT_EQ(bad->getMode(), File::MODE_WRITE);
	EXPECT_FALSE(bad->isOpen());
	// There is no handle to close, so this fails even though the mode says writing; the stale mode
	// does not block the retry below.
	EXPECT_FALSE(bad->close());
	run("mkdir -p '" + root + "/no/such/folder'");
	EXPECT_TRUE(bad->open(File::MODE_WRITE));
	EXPECT_TRUE(bad->isOpen());
	bad->release();
}

// readAt serves any offset and leaves the position where it was, through
// archives stored and deflated.
TEST_F(FileTest, ReadAtKeepsThePosition)
{
	std::string text;
	// The numbers vary from line to line, so bytes taken from a wrong offset would not match. Each
	// line has at least 7 bytes, so the text is at least 140000 long and offset 100000 lies inside
	// it.
	for (int i = 0; i < 20000; i++)
		text += "line " + std::to_string(i * 7919 % 10007) + "\n";

	std::string folder = root + "/packed";
	put(folder + "/big.txt", text);
	zip(folder, root + "/stored.zip", 0);
	zip(folder, root + "/deflated.zip", 9);
	fs->allowMountingForPath(root + "/stored.zip");
	fs->allowMountingForPath(root + "/deflated.zip");
	ASSERT_TRUE(fs->mount((root + "/stored.zip").c_str(), "stored"));
	ASSERT_TRUE(fs->mount((root + "/deflated.zip").c_str(), "deflated"));
	put(game + "/big.txt", text);

	for (const char *name : {"big.txt", "stored/big.txt", "deflated/big.txt"})
	{
		SCOPED_TRACE(name);
		auto f = file(name);
		ASSERT_TRUE(f->open(File::MODE_READ));
		// The position is set to 10 so that a readAt that moved it, or reset it to 0, would be
		// noticed.
		ASSERT_TRUE(f->seek(10));

		// Forward in small steps across read-ahead refills, then jumps both ways.
		std::vector<uint64_t> offsets;
		// Steps of 777 are shorter than the 1024-byte buffer, so neighbouring reads overlap by 247
		// bytes.
		for (uint64_t o = 0; o < text.size(); o += 777)
			offsets.push_back(o);
		// size - 3 forces a short read at the end, and the other jumps go backwards and forwards
		// again, which a deflated file cannot serve by simply reading on.
		for (uint64_t o : {(uint64_t) 5, (uint64_t) text.size() - 3, (uint64_t) 100000, (uint64_t) 0})
			offsets.push_back(o);

		for (uint64_t o : offsets)
		{
			char buf[1024];
			int64_t n = f->readAt(o, buf, sizeof(buf));
			std::string want = text.substr((size_t) o, sizeof(buf));
			ASSERT_EQ(std::string(buf, (size_t) n), want) << o;
			ASSERT_EQ(f->tell(), 10);
		}

		char buf[8];
		// An offset at or past the end yields 0 bytes rather than an error.
		EXPECT_EQ(f->readAt(text.size(), buf, 8), 0);
		EXPECT_EQ(f->readAt(text.size() + 50, buf, 8), 0);
		EXPECT_EQ(f->tell(), 10);
		EXPECT_EQ(contents(f->read(4)), text.substr(10, 4));
	}
}

// The line reader's second handle must read the file this one opened, even
// when the name now leads to another file (a save shadowing the game's).
TEST_F(FileTest, ReadAtReadsTheFileThatWasOpened)
{
	put(game + "/shadowed.txt", "from game\n");
	auto f = file("shadowed.txt");
	ASSERT_TRUE(f->open(File::MODE_READ));
	// The file is already open, so this save changes what the name leads to but must not change
	// what the handle reads. The next check proves that the name now resolves to the save folder.
	fs->write("shadowed.txt", "from save\n", 10);
	ASSERT_EQ(fs->getRealDirectory("shadowed.txt"), appdata() + "/DIDO/files");

	char buf[16];
	int64_t n = f->readAt(0, buf, sizeof(buf));
	// A negative result is raised to 0, since cast to size_t it would ask for an enormous string.
	EXPECT_EQ(std::string(buf, (size_t) std::max<int64_t>(n, 0)), "from game\n");
	EXPECT_EQ(contents(f->read()), "from game\n");
}
