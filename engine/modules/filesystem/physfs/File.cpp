#include "File.h"
#include "Filesystem.h"
#include "modules/filesystem/paths.h"
#include "modules/filesystem/replacing.h"
#include "common/Exception.h"
#include "common/assertion.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace dido
{
namespace filesystem
{
namespace physfs
{

namespace
{

// PhysicsFS takes at most this many bytes in one transfer.
const int64_t MAX_TRANSFER = 0xFFFFFFFFLL;

const size_t READ_AHEAD = 64 * 1024;

// A virtual path as PhysicsFS reads it for writing: no leading '/', no '//'.
std::string writePath(const std::string &name)
{
	std::string path = normalize(name);
	if (!path.empty() && path[0] == '/')
		path.erase(0, 1);
	return path;
}

// Whether every part of a write path names a file or folder inside the write
// directory, as PhysicsFS would take it: none empty, "." or "..", no ':' or '\'.
bool isPlainPath(const std::string &path)
{
	size_t start = 0;
	while (true)
	{
		size_t end = path.find('/', start);
		std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
		if (part.empty() || part == "." || part == ".." || part.find_first_of(":\\") != std::string::npos)
			return false;
		if (end == std::string::npos)
			return true;
		start = end + 1;
	}
}

} // anonymous

bool File::setupWriteDirectory()
{
	// The module this File holds; without one, whichever is live.
	filesystem::Filesystem *fs = dynamic_cast<filesystem::Filesystem *>(owner.get());
	if (fs != nullptr)
		return fs->setupWriteDirectory();
	return hack_setupWriteDirectory();
}

const char *getLastError()
{
	PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
	if (code == PHYSFS_ERR_OK)
		return nullptr;
	return PHYSFS_getErrorByCode(code);
}

File::File(const std::string &filename, Module *ownerModule)
	: filename(filename)
	, file(nullptr)
	, mode(MODE_CLOSED)
	, bufferMode(BUFFER_NONE)
	, bufferSize(0)
	, writeFailed(false)
	, reader(nullptr)
	, readerFailed(false)
	, aheadStart(0)
	, aheadLength(0)
{
	if (ownerModule != nullptr)
		owner.set(ownerModule);
	else
	{
		Module *live = Module::retainInstance(Module::MODULE_FILESYSTEM);
		owner.set(live);
		if (live != nullptr)
			live->release();
	}
}

File::~File()
{
	if (mode != MODE_CLOSED)
		close();
	closeReader();
}

bool File::open(Mode newmode)
{
	thread::Lock lock(mutex);
	if (newmode == MODE_CLOSED)
		return true;

	if (!PHYSFS_isInit())
		throw Exception("PhysFS is not initialized.");

	// Paths are resolved under the settings lock: another thread may be
	// switching symbolic links or the search path.
	thread::Lock settings(settingsLock());
	if (newmode == MODE_READ && !PHYSFS_exists(filename.c_str()))
		throw Exception("Could not open file %s. Does not exist.", filename.c_str());

	PHYSFS_File *handle = nullptr;

	if (newmode == MODE_WRITE || newmode == MODE_APPEND)
	{
		// The write directory is checked, set up and used as one step: another
		// thread may be setting it up or moving it to a new identity.
		thread::Lock lock(settingsLock());

		if (PHYSFS_getWriteDir() == nullptr && !setupWriteDirectory())
			throw Exception("Could not set write directory.");

		if (file != nullptr)
			return false;

		if (passesThroughLink(PHYSFS_getWriteDir(), writePath(filename), false))
			throw Exception("Could not open file %s (%s)", filename.c_str(), PHYSFS_getErrorByCode(PHYSFS_ERR_SYMLINK_FORBIDDEN));

		getLastError();
		if (newmode == MODE_APPEND)
		{
			handle = PHYSFS_openAppend(filename.c_str());
			if (handle != nullptr && isPlainPath(writePath(filename)))
			{
				struct stat opened;
				std::string real = std::string(PHYSFS_getWriteDir()) + "/" + writePath(filename);
				if (stat(real.c_str(), &opened) == 0)
				{
					appended = real;
					appendedDevice = opened.st_dev;
					appendedInode = opened.st_ino;
				}
			}
		}
		else
			handle = openReplacement();
	}
	else
	{
		if (file != nullptr)
			return false;

		getLastError();
		handle = PHYSFS_openRead(filename.c_str());
	}

	if (handle == nullptr)
	{
		const char *err = getLastError();
		if (err == nullptr)
			err = "unknown error";
		throw Exception("Could not open file %s (%s)", filename.c_str(), err);
	}

	file = handle;
	mode = newmode;
	writeFailed = false;

	if (newmode == MODE_READ)
		readDirectory = getRealDirectoryOf(filename.c_str());

	if (!setBuffer(bufferMode, bufferSize))
	{
		bufferMode = BUFFER_NONE;
		bufferSize = 0;
	}

	return true;
}

// "w" replaces a file whole or not at all (replacing.h): close renames the new
// contents over the target. A name that is no plain file (a folder, a link, a
// name PhysicsFS refuses) is opened in place, for PhysicsFS to refuse or
// follow as it always did. Expects the settings lock held and the write
// directory set.
PHYSFS_File *File::openReplacement()
{
	DIDO_ASSERT(thread::heldByCaller(settingsLock()), "the settings lock is held");
	DIDO_ASSERT(PHYSFS_getWriteDir() != nullptr, "the write directory is set");
	std::string path = writePath(filename);
	if (!isPlainPath(path))
		return PHYSFS_openWrite(filename.c_str());

	std::string folder = path.substr(0, path.rfind('/') + 1);
	std::string real = std::string(PHYSFS_getWriteDir()) + "/";
	struct stat old;
	bool exists = lstat((real + path).c_str(), &old) == 0;
	if (exists ? !S_ISREG(old.st_mode) : errno != ENOENT)
		return PHYSFS_openWrite(filename.c_str());

	removeStaleReplacements(real + folder);

	std::string id, staging;
	struct stat taken;
	do
	{
		id = newTemporaryId();
		staging = folder + STAGING_PREFIX + id;
	} while (lstat((real + staging).c_str(), &taken) == 0);

	PHYSFS_File *handle = PHYSFS_openWrite(staging.c_str());
	if (handle == nullptr)
		return nullptr;

	temporary = real + folder + REPLACEMENT_PREFIX + id;
	// A filesystem that refuses ':' keeps the first name.
	if (rename((real + staging).c_str(), temporary.c_str()) != 0)
		temporary = real + staging;
	target = real + path;
	if (exists)
		chmod(temporary.c_str(), old.st_mode & 07777);
	return handle;
}

bool File::flushPending()
{
	if (pending.empty())
		return true;

	int64_t n = writeOut(pending.data(), (int64_t) pending.size());
	if (n == (int64_t) pending.size())
	{
		pending.clear();
		return true;
	}

	// What the file kept is gone from the buffer; the rest may go later.
	if (n > 0)
		pending.erase(pending.begin(), pending.begin() + n);
	return false;
}

// Writes the bytes and returns how many the file keeps: all of them, or on a
// failure (a full disk) none where the file can be cut back to its length
// before them, else what it took. An append goes at the file's end as it is
// now, whatever this handle's position: PhysicsFS writes at the handle's.
int64_t File::writeOut(const char *bytes, int64_t size)
{
	std::unique_lock<std::mutex> appending;
	PHYSFS_sint64 start = -1;
	if (mode == MODE_APPEND)
	{
		appending = std::unique_lock<std::mutex>(appendLock());
		start = PHYSFS_fileLength(file);
		if (start < 0 || PHYSFS_seek(file, (PHYSFS_uint64) start) == 0)
		{
			writeFailed = true;
			return 0;
		}
	}
	// As with reads, one transfer may take only part of the bytes.
	int64_t done = 0;
	while (done < size)
	{
		PHYSFS_sint64 n = PHYSFS_writeBytes(file, bytes + done, (PHYSFS_uint64) std::min(size - done, MAX_TRANSFER));
		if (n <= 0)
		{
			writeFailed = true;
			return done > 0 && cutBack(start) ? 0 : done;
		}
		done += (int64_t) n;
	}
	return done;
}

// An append that fails leaves the file as it was: what it wrote is cut off,
// back to the end it started at (the append lock held, no other handle has
// written since). The path is cut only while it still names the file this
// handle writes: replaced or removed since, it is another file.
bool File::cutBack(PHYSFS_sint64 length)
{
	if (appended.empty() || length < 0)
		return false;
	struct stat now;
	if (stat(appended.c_str(), &now) != 0 || now.st_dev != appendedDevice || now.st_ino != appendedInode)
		return false;
	if (truncate(appended.c_str(), (off_t) length) != 0)
		return false;
	PHYSFS_seek(file, (PHYSFS_uint64) length);
	return true;
}

bool File::close()
{
	thread::Lock lock(mutex);
	closeReader();

	if (file == nullptr)
		return false;

	// Bytes the file cannot take now are lost: the result says so, and the
	// handle goes all the same.
	bool written = flushPending();
	std::vector<char>().swap(pending);

	// PhysicsFS keeps a handle whose last flush failed; a later close tries again.
	if (!PHYSFS_close(file))
	{
		writeFailed = true;
		return false;
	}

	mode = MODE_CLOSED;
	file = nullptr;
	appended.clear();

	if (!temporary.empty())
	{
		written = finishReplacement(temporary, target, written && !writeFailed);
		temporary.clear();
		target.clear();
	}
	return written;
}

bool File::isOpen() const
{
	thread::Lock lock(mutex);
	return mode != MODE_CLOSED && file != nullptr;
}

int64_t File::getSize()
{
	thread::Lock lock(mutex);
	if (file == nullptr)
	{
		open(MODE_READ);
		int64_t size = (int64_t) PHYSFS_fileLength(file);
		close();
		return size;
	}

	return (int64_t) PHYSFS_fileLength(file);
}

int64_t File::read(void *dst, int64_t size)
{
	thread::Lock lock(mutex);
	if (file == nullptr || mode != MODE_READ)
		throw Exception("File is not opened for reading.");

	int64_t max = (int64_t) PHYSFS_fileLength(file);
	size = (size == -1) ? max : size;
	size = (size > max) ? max : size;

	if (size < 0)
		throw Exception("Invalid read size.");

	// One transfer may bring fewer bytes than asked (the system's read stops
	// short of 2 GiB): go on until the count is met or the file ends.
	char *out = (char *) dst;
	int64_t done = 0;
	while (done < size)
	{
		PHYSFS_sint64 n = PHYSFS_readBytes(file, out + done, (PHYSFS_uint64) std::min(size - done, MAX_TRANSFER));
		if (n < 0)
			return done > 0 ? done : -1;
		if (n == 0)
			break;
		done += (int64_t) n;
	}
	return done;
}

bool File::write(const void *data, int64_t size)
{
	thread::Lock lock(mutex);
	if (file == nullptr || (mode != MODE_WRITE && mode != MODE_APPEND))
		throw Exception("File is not opened for writing.");

	if (size < 0)
		throw Exception("Invalid write size.");

	const char *bytes = (const char *) data;
	bool buffered = bufferMode != BUFFER_NONE && size <= bufferSize;

	// Written in order: what is buffered goes first.
	if ((!buffered || (int64_t) pending.size() + size > bufferSize) && !flushPending())
		return false;

	if (buffered)
		pending.insert(pending.end(), bytes, bytes + size);
	else if (writeOut(bytes, size) != size)
		return false;

	if (bufferMode == BUFFER_LINE && bufferSize > size && memchr(bytes, '\n', (size_t) size) != nullptr)
		return flushPending();

	return true;
}

bool File::flush()
{
	thread::Lock lock(mutex);
	if (file == nullptr || (mode != MODE_WRITE && mode != MODE_APPEND))
		throw Exception("File is not opened for writing.");

	return flushPending() && PHYSFS_flush(file) != 0;
}

bool File::isEOF()
{
	thread::Lock lock(mutex);
	return file == nullptr || PHYSFS_eof(file);
}

int64_t File::tell()
{
	thread::Lock lock(mutex);
	if (file == nullptr)
		return -1;

	int64_t pos = (int64_t) PHYSFS_tell(file);
	return pos < 0 ? pos : pos + (int64_t) pending.size();
}

bool File::seek(uint64_t pos)
{
	thread::Lock lock(mutex);
	return file != nullptr && flushPending() && PHYSFS_seek(file, (PHYSFS_uint64) pos) != 0;
}

bool File::setBuffer(BufferMode bufmode, int64_t size)
{
	thread::Lock lock(mutex);
	if (size < 0)
		return false;

	// Applied by open.
	if (!isOpen())
	{
		bufferMode = bufmode;
		bufferSize = size;
		return true;
	}

	if (mode != MODE_READ)
	{
		if (!flushPending())
			return false;
		bufferMode = bufmode;
		bufferSize = bufmode == BUFFER_NONE ? 0 : size;
		return true;
	}

	int ret = 1;
	switch (bufmode)
	{
	case BUFFER_NONE:
	default:
		ret = PHYSFS_setBuffer(file, 0);
		size = 0;
		break;
	case BUFFER_LINE:
	case BUFFER_FULL:
		ret = PHYSFS_setBuffer(file, (PHYSFS_uint64) size);
		break;
	}

	if (ret == 0)
		return false;

	bufferMode = bufmode;
	bufferSize = size;
	return true;
}

File::BufferMode File::getBuffer(int64_t &size) const
{
	thread::Lock lock(mutex);
	size = bufferSize;
	return bufferMode;
}

File::Mode File::getMode() const
{
	thread::Lock lock(mutex);
	return mode;
}

const std::string &File::getFilename() const
{
	return filename;
}

bool File::openReader()
{
	if (reader != nullptr)
		return true;
	if (readerFailed)
		return false;

	// The name must still lead to the same contents as the main handle.
	thread::Lock settings(settingsLock());
	if (!readDirectory.empty() && readDirectory == getRealDirectoryOf(filename.c_str()))
		reader = PHYSFS_openRead(filename.c_str());
	if (reader != nullptr && PHYSFS_fileLength(reader) != PHYSFS_fileLength(file))
	{
		PHYSFS_close(reader);
		reader = nullptr;
	}
	if (reader == nullptr)
	{
		readerFailed = true;
		return false;
	}

	aheadStart = 0;
	aheadLength = 0;
	return true;
}

void File::forgetReadAhead()
{
	// Where the reader stands is unknown now: the next request seeks it.
	aheadStart = UINT64_MAX;
	aheadLength = 0;
}

void File::closeReader()
{
	if (reader != nullptr)
		PHYSFS_close(reader);
	reader = nullptr;
	readerFailed = false;
	std::vector<char>().swap(ahead);
	aheadStart = 0;
	aheadLength = 0;
}

int64_t File::readAt(uint64_t offset, void *dst, int64_t size)
{
	thread::Lock lock(mutex);
	if (file == nullptr || mode != MODE_READ)
		throw Exception("File is not opened for reading.");

	if (size < 0)
		throw Exception("Invalid read size.");

	if (!openReader())
		return filesystem::File::readAt(offset, dst, size);

	char *out = (char *) dst;
	int64_t done = 0;

	while (done < size)
	{
		uint64_t want = offset + (uint64_t) done;
		uint64_t aheadEnd = aheadStart + aheadLength;

		if (want >= aheadStart && want < aheadEnd)
		{
			size_t n = (size_t) std::min<uint64_t>(aheadEnd - want, (uint64_t) (size - done));
			memcpy(out + done, ahead.data() + (want - aheadStart), n);
			done += (int64_t) n;
			continue;
		}

		if (want == aheadEnd && offset >= aheadStart)
		{
			// Keep what this request already covers, so the next request,
			// which starts at or after this one, is served without a seek back.
			size_t keep = (size_t) (aheadEnd - offset);
			if (keep > 0)
				memmove(ahead.data(), ahead.data() + (offset - aheadStart), keep);
			aheadStart = offset;
			aheadLength = keep;
		}
		else
		{
			if (!PHYSFS_seek(reader, (PHYSFS_uint64) want))
			{
				forgetReadAhead();
				break;
			}
			aheadStart = want;
			aheadLength = 0;
		}

		if (ahead.size() < aheadLength + READ_AHEAD)
			ahead.resize(aheadLength + READ_AHEAD);

		PHYSFS_sint64 n = PHYSFS_readBytes(reader, ahead.data() + aheadLength, READ_AHEAD);
		if (n < 0)
		{
			forgetReadAhead();
			return done > 0 ? done : -1;
		}
		if (n == 0)
			break;
		aheadLength += (size_t) n;
	}

	return done;
}

int64_t File::peekAt(uint64_t offset, int64_t want, const char *&data)
{
	thread::Lock lock(mutex);
	// Most lines lie inside the read-ahead already. A reader exists only
	// while the file is open for reading: closing drops it.
	if (reader != nullptr && mode == MODE_READ && want >= 0 && offset >= aheadStart
		&& offset + (uint64_t) want <= aheadStart + aheadLength)
	{
		data = ahead.data() + (offset - aheadStart);
		return (int64_t) (aheadStart + aheadLength - offset);
	}

	if (file == nullptr || mode != MODE_READ)
		throw Exception("File is not opened for reading.");

	if (want < 0)
		throw Exception("Invalid read size.");

	if (!openReader())
		return filesystem::File::peekAt(offset, want, data);

	// Only forward from inside the read-ahead (or its very end) goes on
	// without a seek.
	if (offset < aheadStart || offset > aheadStart + aheadLength)
	{
		if (!PHYSFS_seek(reader, (PHYSFS_uint64) offset))
		{
			forgetReadAhead();
			return 0;
		}
		aheadStart = offset;
		aheadLength = 0;
	}

	while (aheadStart + aheadLength - offset < (uint64_t) want)
	{
		// The bytes before offset are done with: the rest moves to the front
		// and the new bytes follow, so what is asked for lies in one piece.
		if (offset > aheadStart)
		{
			size_t keep = (size_t) (aheadStart + aheadLength - offset);
			if (keep > 0)
				memmove(ahead.data(), ahead.data() + (offset - aheadStart), keep);
			aheadStart = offset;
			aheadLength = keep;
		}

		size_t room = std::max<size_t>(READ_AHEAD, (size_t) want - aheadLength);
		if (ahead.size() < aheadLength + room)
			ahead.resize(aheadLength + room);

		PHYSFS_sint64 n = PHYSFS_readBytes(reader, ahead.data() + aheadLength, room);
		if (n < 0)
		{
			forgetReadAhead();
			return -1;
		}
		if (n == 0)
			break;
		aheadLength += (size_t) n;
	}

	data = ahead.data() + (offset - aheadStart);
	return (int64_t) (aheadStart + aheadLength - offset);
}

} // physfs
} // filesystem
} // dido
