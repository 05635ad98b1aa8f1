#pragma once

#include "common/Object.h"
#include "common/StringMap.h"
#include "common/RecursiveMutex.h"
#include "FileData.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace dido
{

class Data;

namespace filesystem
{

// An open-able handle on one named file with a mode, a buffer setting and a
// position. Scripts can hand one File to several threads (and a video stream
// reads its File on the decoding thread): every operation holds the File's
// lock, so calls interleave whole.
class File : public Object
{
public:
	enum Mode
	{
		MODE_CLOSED,
		MODE_READ,
		MODE_WRITE,
		MODE_APPEND,
		MODE_MAX_ENUM
	};

	enum BufferMode
	{
		BUFFER_NONE,
		BUFFER_LINE,
		BUFFER_FULL,
		BUFFER_MAX_ENUM
	};

	virtual ~File();

	virtual bool open(Mode mode) = 0;
	virtual bool close() = 0;
	virtual bool isOpen() const = 0;
	virtual int64_t getSize() = 0;

	// The bytes from the current position (size -1: up to the end) as a new
	// FileData owned by the caller. A closed file is opened and closed again.
	virtual FileData *read(int64_t size = -1);
	virtual int64_t read(void *dst, int64_t size) = 0;

	virtual bool write(const void *data, int64_t size) = 0;
	// size -1 writes the whole Data; a larger size is cut to the Data's size.
	virtual bool write(const Data *data, int64_t size = -1);

	virtual bool flush() = 0;
	virtual bool isEOF() = 0;
	virtual int64_t tell() = 0;
	virtual bool seek(uint64_t pos) = 0;

	virtual bool setBuffer(BufferMode bufmode, int64_t size) = 0;
	virtual BufferMode getBuffer(int64_t &size) const = 0;

	virtual Mode getMode() const = 0;
	virtual const std::string &getFilename() const = 0;
	virtual std::string getExtension() const;

	// Reads size bytes at offset while the visible position stays where it
	// is. Needs read mode.
	virtual int64_t readAt(uint64_t offset, void *dst, int64_t size);

	// The bytes from offset on, for scanning in place: at least want of them
	// unless the file ends first, so fewer than want means the end. data
	// stays valid until the next read on this File. Returns the count there,
	// 0 past the end, -1 when reading failed. Throws unless the file is open
	// for reading (the line iterator relies on it to tell a file that left
	// read mode). A File used by several threads: hold getMutex() across
	// the call and the use of data.
	virtual int64_t peekAt(uint64_t offset, int64_t want, const char *&data);

	// Recursive; held by every operation.
	thread::Mutex *getMutex() const { return &mutex; }

	// Appends from every handle of the process go one at a time: each finds
	// the file's end, writes there and, failing, cuts the file back to that
	// end, so no handle writes over another's bytes or cuts them off.
	static std::mutex &appendLock();

	static bool getConstant(const char *in, Mode &out);
	static bool getConstant(Mode in, const char *&out);
	static bool getConstant(const char *in, BufferMode &out);
	static bool getConstant(BufferMode in, const char *&out);

protected:
	mutable thread::RecursiveMutex mutex;

private:
	// peekAt's bytes when a subclass keeps no read-ahead of its own.
	std::vector<char> peekBuffer;

	static StringMap<Mode, MODE_MAX_ENUM>::Entry modeEntries[];
	static StringMap<Mode, MODE_MAX_ENUM> modes;
	static StringMap<BufferMode, BUFFER_MAX_ENUM>::Entry bufferModeEntries[];
	static StringMap<BufferMode, BUFFER_MAX_ENUM> bufferModes;
};

} // filesystem
} // dido
