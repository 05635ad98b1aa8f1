// A video stream over arbitrary bytes: it must open or throw a dido::Exception,
// and then play, seek back and swap without reading outside its pictures.
#include "modules/video/theora/VideoStream.h"
#include "common/Exception.h"

#include <cstdint>
#include <cstring>
#include <string>

using namespace dido;

namespace
{

// A read-only File over the fuzzer's bytes.
class MemoryFile : public filesystem::File
{
public:
	MemoryFile(const uint8_t *bytes, size_t size) : bytes(bytes), size(size) {}

	bool open(Mode mode) override { return mode == MODE_READ; }
	bool close() override { return true; }
	bool isOpen() const override { return true; }
	int64_t getSize() override { return (int64_t) size; }
	using File::read;
	int64_t read(void *dst, int64_t n) override
	{
		if (n < 0)
			return -1;
		// pos never passes size, so the subtraction cannot wrap. With size 10 and pos 8, a request
		// for 4 bytes copies 2, and the next one returns 0.
		size_t k = std::min((size_t) n, size - pos);
		memcpy(dst, bytes + pos, k);
		pos += k;
		return (int64_t) k;
	}
	using File::write;
	bool write(const void *, int64_t) override { return false; }
	bool flush() override { return false; }
	bool isEOF() override { return pos >= size; }
	int64_t tell() override { return (int64_t) pos; }
	bool seek(uint64_t p) override
	{
		// Seeking to exactly size is allowed and leaves the file at its end; anything beyond is
		// refused and pos stays where it was.
		if (p > size)
			return false;
		pos = (size_t) p;
		return true;
	}
	bool setBuffer(BufferMode, int64_t) override { return false; }
	BufferMode getBuffer(int64_t &s) const override
	{
		s = 0;
		return BUFFER_NONE;
	}
	Mode getMode() const override { return MODE_READ; }
	const std::string &getFilename() const override { return name; }

private:
	// Borrowed from the fuzzer, not copied, so the file must not be read after the entry point
	// returns.
	const uint8_t *bytes;
	size_t size;
	size_t pos = 0;
	std::string name = "fuzz.ogv";
};

void touch(const video::VideoStream::Frame *f)
{
	// Reads the last byte of each plane, so a plane shorter than its stated size shows up: 16 x 8
	// reads index 127. Both chroma planes share one size.
	volatile uint8_t sink = f->yPlane[(size_t) f->yWidth * f->yHeight - 1] ^ f->cbPlane[(size_t) f->cWidth * f->cHeight - 1]
		^ f->crPlane[(size_t) f->cWidth * f->cHeight - 1];
	(void) sink;
}

} // anonymous

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
	StrongRef<MemoryFile> file(new MemoryFile(bytes, size), Acquire::NORETAIN);
	video::theora::VideoStream *stream = nullptr;
	try
	{
		stream = new video::theora::VideoStream(file.get());
	}
	catch (const Exception &)
	{
		// Only opening may throw. The calls below stand outside the try, so an exception from them
		// ends the run as a finding.
		return 0;
	}

	stream->play();
	for (int i = 0; i < 40; i++)
	{
		stream->threadedFillBackBuffer(0.1);
		if (stream->swapBuffers())
			touch((const video::VideoStream::Frame *) stream->getFrontBuffer());
	}
	stream->seek(0.5);
	// No swap between these fills, so the stream also has to cope with a back buffer nobody has
	// taken.
	for (int i = 0; i < 10; i++)
		stream->threadedFillBackBuffer(0.1);
	stream->seek(0);
	stream->threadedFillBackBuffer(0);
	if (stream->swapBuffers())
		touch((const video::VideoStream::Frame *) stream->getFrontBuffer());
	stream->release();
	return 0;
}
