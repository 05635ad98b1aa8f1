#include "VideoStream.h"
#include "Video.h"
#include "common/Exception.h"

#include <cmath>
#include <cstring>

namespace dido
{
namespace video
{
namespace theora
{

namespace
{

const int chunkSize = 8192;
// Larger pictures are refused before anything is allocated for them.
const int maxPictureSide = 16384;

// Fills a plane with a value; null planes of empty frames are left alone.
void allocate(unsigned char *&plane, int w, int h, unsigned char value)
{
	plane = new unsigned char[(size_t) w * h];
	memset(plane, value, (size_t) w * h);
}

void makeFrame(VideoStream::Frame &f, int yw, int yh, int cw, int ch)
{
	f.yWidth = yw;
	f.yHeight = yh;
	f.cWidth = cw;
	f.cHeight = ch;
	allocate(f.yPlane, yw, yh, 16);
	allocate(f.cbPlane, cw, ch, 128);
	allocate(f.crPlane, cw, ch, 128);
}

} // anonymous

VideoStream::VideoStream(filesystem::File *file)
	: file(file)
{
	ogg_sync_init(&oggSync);
	memset(&oggStream, 0, sizeof(oggStream));
	memset(&page, 0, sizeof(page));
	memset(&packet, 0, sizeof(packet));
	th_info_init(&videoInfo);
	try
	{
		frontBuffer = new Frame();
		backBuffer = new Frame();
		parseHeader();
		frameSync = adopt<FrameSync>(new DeltaSync());
	}
	catch (...)
	{
		destroy();
		throw;
	}
}

VideoStream::~VideoStream()
{
	destroy();
}

void VideoStream::destroy()
{
	if (decoder != nullptr)
		th_decode_free(decoder);
	decoder = nullptr;
	th_info_clear(&videoInfo);
	if (streamInited)
		ogg_stream_clear(&oggStream);
	streamInited = false;
	ogg_sync_clear(&oggSync);
	delete frontBuffer;
	delete backBuffer;
	frontBuffer = backBuffer = nullptr;
}

// False at the end of the file. Before the headers the end of the file is an
// error, so a cut file never spins the constructor.
bool VideoStream::readPage()
{
	for (bool first = true;; first = false)
	{
		int r = ogg_sync_pageout(&oggSync, &page);
		if (r == 1)
		{
			anyPage = true;
			return true;
		}
		if (!first && !headerParsed && !anyPage && bytesRead >= chunkSize)
			throw Exception("Invalid stream");
		char *buffer = ogg_sync_buffer(&oggSync, chunkSize);
		if (buffer == nullptr)
			throw Exception("Invalid stream");
		int64_t n = file->read(buffer, chunkSize);
		if (n <= 0)
		{
			if (headerParsed)
				return false;
			throw Exception(anyPage ? "Could not find header" : "Invalid stream");
		}
		ogg_sync_wrote(&oggSync, (long) n);
		bytesRead += n;
	}
}

// True at the end of the video stream.
bool VideoStream::readPacket()
{
	if (!streamInited)
	{
		if (!readPage())
			return true;
		videoSerial = ogg_page_serialno(&page);
		ogg_stream_init(&oggStream, videoSerial);
		streamInited = true;
		videoEosPaged = false;
		ogg_stream_pagein(&oggStream, &page);
		if (ogg_page_eos(&page))
			videoEosPaged = true;
	}

	for (;;)
	{
		int r;
		// -1 is a gap in the data: take the next packet.
		while ((r = ogg_stream_packetout(&oggStream, &packet)) != 0)
			if (r > 0)
				return false;

		// Only this stream's own last page ends it: in a file with sound the
		// sound's last page may come first.
		if (videoEosPaged || !readPage())
			return true;
		if (ogg_page_serialno(&page) != videoSerial)
			continue;
		ogg_stream_pagein(&oggStream, &page);
		if (ogg_page_eos(&page))
			videoEosPaged = true;
	}
}

void VideoStream::parseHeader()
{
	if (headerParsed)
		return;

	th_comment comment;
	th_comment_init(&comment);
	th_setup_info *setup = nullptr;
	struct Cleanup
	{
		th_comment &c;
		th_setup_info *&s;
		~Cleanup()
		{
			th_comment_clear(&c);
			th_setup_free(s);
		}
	} cleanup{comment, setup};

	for (;;)
	{
		if (readPacket())
			throw Exception("Could not find header");
		int r = th_decode_headerin(&videoInfo, &comment, &setup, &packet);
		if (r == TH_ENOTFORMAT)
		{
			// Not Theora: skip this logical stream, start on the next page's.
			ogg_stream_clear(&oggStream);
			streamInited = false;
			th_info_clear(&videoInfo);
			th_info_init(&videoInfo);
			continue;
		}
		if (r < 0)
			continue;

		while (r > 0)
		{
			if (readPacket())
				throw Exception("Could not find header");
			r = th_decode_headerin(&videoInfo, &comment, &setup, &packet);
		}
		if (r < 0)
			throw Exception("Could not find header");
		break;
	}

	const th_info &i = videoInfo;
	if (i.pic_width == 0 || i.pic_height == 0 || i.pic_width > (unsigned) maxPictureSide
		|| i.pic_height > (unsigned) maxPictureSide || i.fps_numerator == 0 || i.fps_denominator == 0
		|| i.pic_x + i.pic_width > i.frame_width || i.pic_y + i.pic_height > i.frame_height)
		throw Exception("Invalid stream");

	decoder = th_decode_alloc(&videoInfo, setup);
	if (decoder == nullptr)
		throw Exception("Could not find header");

	int w = (int) i.pic_width, h = (int) i.pic_height;
	yPlaneXOffset = cPlaneXOffset = (int) i.pic_x;
	yPlaneYOffset = cPlaneYOffset = (int) i.pic_y;
	int cw = w, ch = h;
	if (i.pixel_fmt == TH_PF_422)
	{
		cPlaneXOffset /= 2;
		cw /= 2;
	}
	else if (i.pixel_fmt == TH_PF_420)
	{
		cPlaneXOffset /= 2;
		cPlaneYOffset /= 2;
		cw /= 2;
		ch /= 2;
	}
	else if (i.pixel_fmt != TH_PF_444)
		throw Exception("Invalid stream");
	// A 1-pixel-wide subsampled picture still gets one chroma sample.
	cw = cw < 1 ? 1 : cw;
	ch = ch < 1 ? 1 : ch;
	makeFrame(*frontBuffer, w, h, cw, ch);
	makeFrame(*backBuffer, w, h, cw, ch);

	headerParsed = true;
	frameIndex = 0;
	bool picture;
	decodePacket(picture);
}

double VideoStream::frameTime(int64_t index) const
{
	return (double) index * videoInfo.fps_denominator / videoInfo.fps_numerator;
}

bool VideoStream::decodePacket(bool &newPicture)
{
	newPicture = false;
	if (th_packet_isheader(&packet))
		return false;
	ogg_int64_t granpos = 0;
	int r = th_decode_packetin(decoder, &packet, &granpos);
	newPicture = r == 0;
	return true;
}

int VideoStream::getWidth() const
{
	return headerParsed ? (int) videoInfo.pic_width : 0;
}

int VideoStream::getHeight() const
{
	return headerParsed ? (int) videoInfo.pic_height : 0;
}

const std::string &VideoStream::getFilename() const
{
	return file->getFilename();
}

bool VideoStream::isPlaying() const
{
	return video::VideoStream::isPlaying() && !eos;
}

void VideoStream::attach()
{
	if (attached)
		return;
	Module *m = Module::retainInstance(Module::MODULE_VIDEO);
	if (auto *video = dynamic_cast<theora::Video *>(m))
		video->getWorker()->addStream(this);
	if (m != nullptr)
		m->release();
}

void VideoStream::play()
{
	attach();
	video::VideoStream::play();
}

void VideoStream::seek(double seconds)
{
	attach();
	video::VideoStream::seek(seconds);
}

bool VideoStream::swapBuffers()
{
	if (eos)
		return false;
	thread::Lock l(bufferMutex);
	if (!frameReady)
		return false;
	frameReady = false;
	Frame *t = frontBuffer;
	frontBuffer = backBuffer;
	backBuffer = t;
	return true;
}

void VideoStream::copyPicture()
{
	th_ycbcr_buffer ycbcr;
	th_decode_ycbcr_out(decoder, ycbcr);
	Frame *f = backBuffer;
	for (int i = 0; i < f->yHeight; i++)
		memcpy(f->yPlane + (size_t) i * f->yWidth,
			ycbcr[0].data + (ptrdiff_t) (i + yPlaneYOffset) * ycbcr[0].stride + yPlaneXOffset, f->yWidth);
	for (int i = 0; i < f->cHeight; i++)
	{
		ptrdiff_t row = (ptrdiff_t) (i + cPlaneYOffset);
		memcpy(f->cbPlane + (size_t) i * f->cWidth, ycbcr[1].data + row * ycbcr[1].stride + cPlaneXOffset, f->cWidth);
		memcpy(f->crPlane + (size_t) i * f->cWidth, ycbcr[2].data + row * ycbcr[2].stride + cPlaneXOffset, f->cWidth);
	}
}

void VideoStream::threadedFillBackBuffer(double dt)
{
	// Held for the whole fill, so a setSync meanwhile cannot free it.
	StrongRef<FrameSync> sync = getSync();
	sync->update(dt);
	// A clock before the start shows the first picture, as does one that is
	// no number: otherwise every pass below -1 s would seek back again, and a
	// NaN clock would never be before any picture and race to the end.
	double position = sync->getPosition();
	if (!(position > 0.0))
		position = 0.0;

	if (position < lastFrame)
		seekDecoder(position);

	if (eos || position < nextFrame)
		return;
	// The clock has passed the last picture's time.
	if (decodedAll)
	{
		eos = true;
		return;
	}

	{
		thread::Lock l(bufferMutex);
		frameReady = false;
	}
	// Copied before decoding ahead: the decoder may reuse the picture's memory.
	copyPicture();
	double copied = frameTime(frameIndex);

	for (;;)
	{
		if (readPacket())
		{
			// The picture just copied is the last: shown for one frame's time.
			decodedAll = true;
			lastFrame = copied;
			nextFrame = frameTime(frameIndex + 1);
			thread::Lock l(bufferMutex);
			frameReady = true;
			return;
		}
		bool picture;
		if (!decodePacket(picture))
			continue;
		frameIndex++;
		if (picture)
			break;
	}

	lastFrame = copied;
	nextFrame = frameTime(frameIndex);

	if (position > nextFrame)
	{
		// Far behind: let the clock's owner catch up once, then count afresh
		// (a followed Source would otherwise be re-sought on every pass).
		if (++lagCounter >= 6)
		{
			sync->seek(position);
			lagCounter = 0;
		}
	}
	else
		lagCounter = 0;

	thread::Lock l(bufferMutex);
	frameReady = true;
}

void VideoStream::rewindFile()
{
	file->seek(0);
	ogg_sync_reset(&oggSync);
	ogg_stream_reset(&oggStream);
	videoEosPaged = false;
	decodedAll = false;
	eos = false;
}

// Moves the decoder to the picture shown at target: back to the start, past
// every packet before the last keyframe at or before it, then decoding from
// that keyframe, so no picture is decoded without its references.
void VideoStream::seekDecoder(double target)
{
	int64_t wanted = 0;
	if (target >= 0.01)
		wanted = (int64_t) std::floor(target * videoInfo.fps_numerator / videoInfo.fps_denominator + 1e-9);

	int64_t key = 0;
	if (wanted > 0)
	{
		rewindFile();
		int64_t index = -1;
		while (!readPacket())
		{
			if (th_packet_isheader(&packet))
				continue;
			if (++index > wanted)
				break;
			if (th_packet_iskeyframe(&packet) == 1)
				key = index;
		}
	}

	rewindFile();
	int64_t index = -1;
	for (;;)
	{
		if (readPacket())
		{
			decodedAll = true;
			break;
		}
		if (th_packet_isheader(&packet))
			continue;
		if (++index < key)
			continue;
		ogg_int64_t granpos = 0;
		th_decode_packetin(decoder, &packet, &granpos);
		if (index >= wanted)
			break;
	}

	frameIndex = index < 0 ? 0 : index;
	lastFrame = -1.0;
	nextFrame = -1.0;
	lagCounter = 0;
}

} // theora
} // video
} // dido
