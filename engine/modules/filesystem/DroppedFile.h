#pragma once

#include "File.h"

#include <cstdio>

namespace dido
{
namespace filesystem
{

// A file at a real platform path (one dropped on the application), through C stdio.
class DroppedFile : public File
{
public:
	DroppedFile(const std::string &filename);
	virtual ~DroppedFile();

	bool open(Mode mode) override;
	bool close() override;
	bool isOpen() const override;
	int64_t getSize() override;

	using File::read;
	using File::write;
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

	static const char *getModeString(Mode mode);

private:
	FILE *openReplacement();
	std::unique_lock<std::mutex> holdAppend();
	void cutBack();

	std::string filename;
	FILE *file;
	Mode mode;
	BufferMode bufferMode;
	int64_t bufferSize;

	// "w" writes to this file beside the dropped one and renames it over at
	// close (replacing.h); empty otherwise.
	std::string temporary;
	// Some bytes written since the open never reached the file.
	bool writeFailed;
	// With "a": the file's length while nothing of its own was buffered, which
	// a write that fails cuts it back to; -1 otherwise.
	int64_t keptLength;
};

} // filesystem
} // dido
