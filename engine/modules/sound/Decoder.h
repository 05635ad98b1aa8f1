#pragma once

#include "common/Object.h"
#include "common/threads.h"

namespace dido
{
namespace sound
{

// Turns an encoded sound file into interleaved PCM, one buffer at a time:
// 8-bit samples unsigned (silence 128), 16-bit signed in machine byte order.
// decode, seek, rewind and getDuration may be called from several threads:
// each decoder serialises them itself.
class Decoder : public Object
{
public:
	virtual ~Decoder() {}

	// A fresh decoder of the same kind over the same bytes, at the start.
	virtual Decoder *clone() = 0;
	// Fills the buffer from its start: the bytes written, 0 at the end,
	// negative on some errors.
	virtual int decode() = 0;
	virtual int getSize() const = 0;
	virtual void *getBuffer() const = 0;
	virtual bool seek(float seconds) = 0;
	virtual bool rewind() = 0;
	virtual bool isSeekable() = 0;
	virtual bool isFinished() = 0;
	virtual int getChannels() const = 0;
	virtual int getBitDepth() const = 0;
	virtual int getSampleRate() const = 0;
	// Seconds; -1 when it cannot be known.
	virtual double getDuration() = 0;

	// Held by decode, seek, rewind and getDuration. A reader of getBuffer who
	// shares the decoder with another thread holds it across the decode and
	// the read (it is recursive).
	thread::Mutex *getMutex() const { return mutex; }

protected:
	thread::MutexRef mutex;
};

} // sound
} // dido
