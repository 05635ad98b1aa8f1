#include "DroppedFile.h"
#include "replacing.h"
#include "common/Exception.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dido
{
namespace filesystem
{

DroppedFile::DroppedFile(const std::string &filename)
	: filename(filename)
	, file(nullptr)
	, mode(MODE_CLOSED)
	, bufferMode(BUFFER_NONE)
	, bufferSize(0)
	, writeFailed(false)
	, keptLength(-1)
{
}

DroppedFile::~DroppedFile()
{
	if (mode != MODE_CLOSED)
		close();
}

const char *DroppedFile::getModeString(Mode mode)
{
	switch (mode)
	{
	case MODE_READ:
		return "rb";
	case MODE_WRITE:
		return "wb";
	case MODE_APPEND:
		return "ab";
	default:
		return "c";
	}
}

bool DroppedFile::open(Mode newmode)
{
	thread::Lock lock(mutex);
	if (newmode == MODE_CLOSED)
		return true;

	if (file != nullptr)
		return false;

	if (newmode == MODE_WRITE)
		file = openReplacement();
	else
		file = fopen(filename.c_str(), getModeString(newmode));
	writeFailed = false;
	keptLength = -1;

	if (newmode == MODE_READ && file == nullptr)
		throw Exception("Could not open file %s. Does not exist.", filename.c_str());

	mode = newmode;

	if (file != nullptr && !setBuffer(bufferMode, bufferSize))
	{
		bufferMode = BUFFER_NONE;
		bufferSize = 0;
	}

	return file != nullptr;
}

// "w" replaces the file whole or not at all. Where the folder takes no new
// file (one the app may only write the file in) or the path is no plain file,
// it is written in place as before; any other failure (a full disk) leaves the
// file alone.
FILE *DroppedFile::openReplacement()
{
	struct stat old;
	bool exists = lstat(filename.c_str(), &old) == 0;
	if (exists ? !S_ISREG(old.st_mode) : errno != ENOENT)
		return fopen(filename.c_str(), "wb");

	std::string folder = filename.substr(0, filename.rfind('/') + 1);
	removeStaleReplacements(folder.empty() ? "." : folder);
	std::string name = folder + REPLACEMENT_PREFIX + newTemporaryId();
	int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
	if (fd < 0)
		return errno == EACCES || errno == EPERM ? fopen(filename.c_str(), "wb") : nullptr;
	if (exists)
		fchmod(fd, old.st_mode & 07777);

	FILE *f = fdopen(fd, "wb");
	if (f == nullptr)
	{
		::close(fd);
		unlink(name.c_str());
		return nullptr;
	}
	temporary = name;
	return f;
}

// For an append, the append lock, held by the caller until the write, flush
// or close that follows is done, and the file's length now: what is buffered
// has not reached the file, so a failed append goes back to this length,
// losing no other handle's bytes.
std::unique_lock<std::mutex> DroppedFile::holdAppend()
{
	if (mode != MODE_APPEND)
		return {};
	std::unique_lock<std::mutex> lock(appendLock());
	struct stat buf;
	keptLength = fstat(fileno(file), &buf) == 0 ? (int64_t) buf.st_size : -1;
	return lock;
}

// An append that fails leaves the file as it was: what the C library still
// buffers is dropped, and what reached the file cut off.
void DroppedFile::cutBack()
{
	writeFailed = true;
	if (keptLength < 0)
		return;
	__fpurge(file);
	clearerr(file);
	if (ftruncate(fileno(file), (off_t) keptLength) != 0)
		keptLength = -1;
}

bool DroppedFile::close()
{
	thread::Lock lock(mutex);
	if (file == nullptr)
		return false;

	std::unique_lock<std::mutex> appending = holdAppend();
	// fclose lets the stream go even when it fails (buffered bytes a full disk
	// refuses): the handle goes with it.
	bool flushed = mode == MODE_READ || fflush(file) == 0;
	if (!flushed && mode == MODE_APPEND)
		cutBack();
	bool written = flushed && (temporary.empty() || fsync(fileno(file)) == 0);
	written = fclose(file) == 0 && written;
	file = nullptr;
	mode = MODE_CLOSED;

	if (!temporary.empty())
	{
		written = finishReplacement(temporary, filename, written && !writeFailed);
		temporary.clear();
	}
	return written;
}

bool DroppedFile::isOpen() const
{
	thread::Lock lock(mutex);
	return mode != MODE_CLOSED && file != nullptr;
}

int64_t DroppedFile::getSize()
{
	struct stat buf;
	if (stat(filename.c_str(), &buf) != 0)
		return -1;
	return (int64_t) buf.st_size;
}

int64_t DroppedFile::read(void *dst, int64_t size)
{
	thread::Lock lock(mutex);
	if (file == nullptr || mode != MODE_READ)
		throw Exception("File is not opened for reading.");
	if (size < 0)
		throw Exception("Invalid read size.");
	return (int64_t) fread(dst, 1, (size_t) size, file);
}

bool DroppedFile::write(const void *data, int64_t size)
{
	thread::Lock lock(mutex);
	if (file == nullptr || (mode != MODE_WRITE && mode != MODE_APPEND))
		throw Exception("File is not opened for writing.");
	if (size < 0)
		throw Exception("Invalid write size.");
	std::unique_lock<std::mutex> appending = holdAppend();
	if (fwrite(data, 1, (size_t) size, file) == (size_t) size)
		return true;
	cutBack();
	return false;
}

bool DroppedFile::flush()
{
	thread::Lock lock(mutex);
	if (file == nullptr || (mode != MODE_WRITE && mode != MODE_APPEND))
		throw Exception("File is not opened for writing.");
	std::unique_lock<std::mutex> appending = holdAppend();
	if (fflush(file) == 0)
		return true;
	cutBack();
	return false;
}

bool DroppedFile::isEOF()
{
	thread::Lock lock(mutex);
	return file == nullptr || feof(file) != 0;
}

int64_t DroppedFile::tell()
{
	thread::Lock lock(mutex);
	if (file == nullptr)
		return -1;
	return (int64_t) ftell(file);
}

bool DroppedFile::seek(uint64_t pos)
{
	thread::Lock lock(mutex);
	if (file == nullptr || pos > (uint64_t) LONG_MAX)
		return false;
	return fseek(file, (long) pos, SEEK_SET) == 0;
}

bool DroppedFile::setBuffer(BufferMode bufmode, int64_t size)
{
	thread::Lock lock(mutex);
	if (size < 0)
		return false;

	if (bufmode == BUFFER_NONE)
		size = 0;

	if (isOpen())
	{
		int vbufmode;
		switch (bufmode)
		{
		case BUFFER_NONE:
		default:
			vbufmode = _IONBF;
			break;
		case BUFFER_LINE:
			vbufmode = _IOLBF;
			break;
		case BUFFER_FULL:
			vbufmode = _IOFBF;
			break;
		}

		if (setvbuf(file, nullptr, vbufmode, (size_t) size) != 0)
			return false;
	}

	bufferMode = bufmode;
	bufferSize = size;
	return true;
}

File::BufferMode DroppedFile::getBuffer(int64_t &size) const
{
	thread::Lock lock(mutex);
	size = bufferSize;
	return bufferMode;
}

File::Mode DroppedFile::getMode() const
{
	thread::Lock lock(mutex);
	return mode;
}

const std::string &DroppedFile::getFilename() const
{
	return filename;
}

} // filesystem
} // dido
