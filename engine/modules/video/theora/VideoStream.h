#pragma once

#include "../VideoStream.h"
#include "modules/filesystem/File.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdint>

namespace dido
{
namespace video
{
namespace theora
{

class VideoStream : public video::VideoStream
{
public:
	// The file must be open for reading; throws when it holds no Theora video.
	explicit VideoStream(filesystem::File *file);
	~VideoStream() override;

	const void *getFrontBuffer() const override { return frontBuffer; }
	size_t getSize() const override { return sizeof(Frame); }
	bool swapBuffers() override;

	int getWidth() const override;
	int getHeight() const override;
	const std::string &getFilename() const override;
	bool isPlaying() const override;
	void play() override;
	void seek(double seconds) override;

	// Whether a worker fills it: a stream kept over a restart outlives the
	// boot's worker, and the next boot's picks it up when it is played.
	void setAttached(bool on) { attached = on; }

	// Worker thread only, under the worker's lock.
	void threadedFillBackBuffer(double dt);

private:
	bool readPage();
	bool readPacket();
	void parseHeader();
	// Decodes one packet of the video stream; true when it is a frame.
	bool decodePacket(bool &newPicture);
	void seekDecoder(double target);
	void rewindFile();
	void copyPicture();
	double frameTime(int64_t index) const;
	void destroy();
	void attach();

	StrongRef<filesystem::File> file;
	bool headerParsed = false;
	bool streamInited = false;
	bool anyPage = false;
	int64_t bytesRead = 0;
	// The video stream's own end-of-stream page has been paged in.
	bool videoEosPaged = false;
	int videoSerial = 0;

	ogg_sync_state oggSync;
	ogg_stream_state oggStream;
	ogg_page page;
	ogg_packet packet;
	th_info videoInfo;
	th_dec_ctx *decoder = nullptr;

	Frame *frontBuffer = nullptr;
	Frame *backBuffer = nullptr;
	int yPlaneXOffset = 0, cPlaneXOffset = 0, yPlaneYOffset = 0, cPlaneYOffset = 0;

	thread::MutexRef bufferMutex;
	bool frameReady = false;
	double lastFrame = 0.0, nextFrame = 0.0;
	// Index of the decoder's current picture, counted from the first data packet.
	int64_t frameIndex = 0;
	// No packet follows the decoder's current picture.
	bool decodedAll = false;
	std::atomic<bool> eos{false};
	std::atomic<bool> attached{false};
	int lagCounter = 0;
};

} // theora
} // video
} // dido
