#pragma once

#include "modules/filesystem/File.h"
#include "common/Module.h"
#include "common/StrongRef.h"

#include <physfs.h>

#include <sys/types.h>
#include <vector>

namespace dido
{
namespace filesystem
{
namespace physfs
{

// PhysicsFS's error text for its last failure (clearing it), or null when there was none.
const char *getLastError();

// A file of the virtual filesystem.
class File : public filesystem::File
{
public:
	// The File keeps the filesystem module alive (owner, else the live module),
	// so PhysicsFS outlives every handle it hands out.
	File(const std::string &filename, Module *owner = nullptr);
	virtual ~File();

	bool open(Mode mode) override;
	bool close() override;
	bool isOpen() const override;
	int64_t getSize() override;

	using filesystem::File::read;
	using filesystem::File::write;
	int64_t read(void *dst, int64_t size) override;
	bool write(const void *data, int64_t size) override;
	bool flush() override;
	bool isEOF() override;
	int64_t tell() override;
	bool seek(uint64_t pos) override;

	bool setBuffer(BufferMode bufmode, int64_t size) override;
	BufferMode getBuffer(int64_t &size) const override;

	Mode getMode() const override;
	const std::string &getFilename() const override;

	int64_t readAt(uint64_t offset, void *dst, int64_t size) override;
	int64_t peekAt(uint64_t offset, int64_t want, const char *&data) override;

private:
	bool setupWriteDirectory();
	PHYSFS_File *openReplacement();
	bool flushPending();
	int64_t writeOut(const char *bytes, int64_t size);
	bool cutBack(PHYSFS_sint64 length);
	bool openReader();
	void closeReader();
	void forgetReadAhead();

	std::string filename;
	PHYSFS_File *file;
	Mode mode;
	BufferMode bufferMode;
	int64_t bufferSize;

	// Writes are buffered here rather than by PhysicsFS, whose flush drops
	// what a short write leaves over and still reports success.
	std::vector<char> pending;
	// Some bytes written since the open never reached the file.
	bool writeFailed;

	// A file opened with "w" is written under a temporary name and renamed
	// over its target (both real paths) when it closes; empty otherwise.
	std::string target;
	std::string temporary;
	// The real path an "a" handle writes, and the file it named at the open,
	// so that a failed write can be cut off again; empty otherwise.
	std::string appended;
	dev_t appendedDevice = 0;
	ino_t appendedInode = 0;

	// readAt and peekAt go through a second read handle that only ever moves forward
	// with a read-ahead buffer: seeking a deflated archive entry backwards
	// inflates it again from its start.
	PHYSFS_File *reader;
	// The search-path element that answered the read open; the reader must
	// find the name there too, not in a folder mounted or written since.
	std::string readDirectory;
	bool readerFailed;
	std::vector<char> ahead;
	uint64_t aheadStart;
	size_t aheadLength;

	StrongRef<Module> owner;
};

} // physfs
} // filesystem
} // dido
