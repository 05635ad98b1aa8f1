/*
 * Builds the file operations that need no back end of their own from the virtual open, read, seek,
 * tell and close. Those that chain several such calls hold the File's lock throughout, which works
 * because the mutex is recursive: the inner calls can take it again.
 */
#include "File.h"
#include "common/Data.h"
#include "common/Exception.h"
#include "common/StrongRef.h"

#include <algorithm>
#include <cstring>

namespace dido
{
namespace filesystem
{

File::~File()
{
}

std::mutex &File::appendLock()
{
	// One mutex for the whole process; C++ constructs it once even when first calls race.
	static std::mutex lock;
	return lock;
}

FileData *File::read(int64_t size)
{
	// Held from the open to the close, so no other thread moves the position
	// or closes the file between them.
	thread::Lock lock(mutex);
	bool isopen = isOpen();

	if (!isopen && !open(MODE_READ))
		throw Exception("Could not read file %s.", getFilename().c_str());

	// Closes a file this call opened, on every way out.
	struct Reopen
	{
		File *file;
		bool wasOpen;
		~Reopen()
		{
			if (!wasOpen)
				file->close();
		}
	} reopen = {this, isopen};

	int64_t max = getSize();
	int64_t cur = tell();
	// Asking for everything starts as the full size and is cut to the remainder below: with 10
	// bytes and the position at 4, -1 becomes 10, then 6.
	size = (size == -1) ? max : size;

	if (size < 0)
		throw Exception("Invalid read size.");

	if (cur < 0)
		cur = 0;
	else if (cur > max)
		cur = max;

	if (size > max - cur)
		size = max - cur;

	// Once the creation reference is released, fileData alone owns the buffer, so a throw below
	// frees it.
	StrongRef<FileData> fileData;
	{
		FileData *fd = new FileData((uint64_t) size, getFilename());
		fileData.set(fd);
		fd->release();
	}

	int64_t bytesRead = read(fileData->getData(), size);

	// No bytes is a failure only if some were asked for; at the end of the file size is 0 and an
	// empty FileData results.
	if (bytesRead < 0 || (bytesRead == 0 && bytesRead != size))
		throw Exception("Could not read from file.");

	FileData *result = fileData.get();
	// A short read is copied into an object of the exact length. Otherwise the extra reference
	// keeps the result alive when fileData goes out of scope.
	if (bytesRead < size)
	{
		result = new FileData((uint64_t) bytesRead, getFilename());
		memcpy(result->getData(), fileData->getData(), (size_t) bytesRead);
	}
	else
		result->retain();

	return result;
}

bool File::write(const Data *data, int64_t size)
{
	thread::Lock lock(mutex);
	int64_t max = (int64_t) data->getSize();
	if (size == -1 || size > max)
		size = max;
	return write(data->getData(), size);
}

std::string File::getExtension() const
{
	const std::string &filename = getFilename();
	size_t dot = filename.rfind('.');
	if (dot == std::string::npos)
		return std::string();
	return filename.substr(dot + 1);
}

int64_t File::readAt(uint64_t offset, void *dst, int64_t size)
{
	thread::Lock lock(mutex);
	if (getMode() != MODE_READ)
		throw Exception("File is not opened for reading.");

	int64_t back = tell();
	if (!seek(offset))
		return 0;
	int64_t n = read(dst, size);
	if (back >= 0)
		seek((uint64_t) back);
	return n;
}

int64_t File::peekAt(uint64_t offset, int64_t want, const char *&data)
{
	thread::Lock lock(mutex);
	if (getMode() != MODE_READ)
		throw Exception("File is not opened for reading.");
	if (want < 0)
		throw Exception("Invalid read size.");

	// Nothing is kept between calls: each reads afresh.
	int64_t size = std::max<int64_t>(want, 1024);
	// A want of 10 reads up to 1024 bytes, so the count returned can exceed want. Resizing may
	// move the buffer and leave earlier pointers dangling.
	peekBuffer.resize((size_t) size);
	data = peekBuffer.data();
	return readAt(offset, peekBuffer.data(), size);
}

bool File::getConstant(const char *in, Mode &out)
{
	return modes.find(in, out);
}

bool File::getConstant(Mode in, const char *&out)
{
	return modes.find(in, out);
}

bool File::getConstant(const char *in, BufferMode &out)
{
	return bufferModes.find(in, out);
}

bool File::getConstant(BufferMode in, const char *&out)
{
	return bufferModes.find(in, out);
}

StringMap<File::Mode, File::MODE_MAX_ENUM>::Entry File::modeEntries[] = {
	{"c", MODE_CLOSED},
	{"r", MODE_READ},
	{"w", MODE_WRITE},
	{"a", MODE_APPEND},
};

// The count is taken from the array, so a new entry needs no change here.
StringMap<File::Mode, File::MODE_MAX_ENUM> File::modes(File::modeEntries, sizeof(File::modeEntries) / sizeof(File::modeEntries[0]));

StringMap<File::BufferMode, File::BUFFER_MAX_ENUM>::Entry File::bufferModeEntries[] = {
	{"none", BUFFER_NONE},
	{"line", BUFFER_LINE},
	{"full", BUFFER_FULL},
};

StringMap<File::BufferMode, File::BUFFER_MAX_ENUM> File::bufferModes(File::bufferModeEntries, sizeof(File::bufferModeEntries) / sizeof(File::bufferModeEntries[0]));

} // filesystem
} // dido
