#pragma once

#include "common/Object.h"
#include "common/threads.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <deque>
#include <map>

namespace dido
{
namespace audio
{
namespace openal
{

class Source;

// Every OpenAL source the module uses, generated once and lent to Sources
// while they play. It owns the device and the context: Sources hold it, so
// their OpenAL buffers are deleted while the context still exists, even when
// a Source outlives the module. When it goes, it leaves them for the next
// module (see takeKeptOutput).
class Pool : public Object
{
public:
	// Takes over the device and the context only when it succeeds.
	Pool(ALCdevice *device, ALCcontext *context);
	virtual ~Pool();

	bool isAvailable() const;
	bool isPlaying(Source *s);
	void update();
	int getSourceCount() const;
	int getMaxSources() const;

	// Every Source of the pool at once; each takes the pool's mutex.
	void stop();
	void pause();
	void resume();
	void rewind();

	// One Source's: the caller (the Source) holds the pool's mutex.
	bool play(Source *source, ALuint &out);
	void stop(Source *source);
	void pause(Source *source);
	void resume(Source *source);
	void rewind(Source *source);
	void softRewind(Source *source);
	void seek(Source *source, float offset, void *unit);
	float tell(Source *source, void *unit);
	double getDuration(Source *source, void *unit);

	// The module is going away: everything stops and nothing plays again.
	void close();

	// While the context is paused no OpenAL call has a context to act on.
	void setContextPaused(bool paused);
	bool isContextPaused() const;

	thread::Mutex *getMutex() const { return mutex; }

private:
	// Expect the pool's mutex held.
	bool removeSource(Source *source);
	void stopAll();
	void assertHeld() const;

	static const int MAX_SOURCES = 64;

	ALuint sources[MAX_SOURCES];
	int totalSources;
	std::deque<ALuint> freeSources;
	std::map<Source *, ALuint> playing;
	// The size of playing, for the unlocked count.
	std::atomic<int> playingCount;
	thread::MutexRef mutex;
	bool closed;
	std::atomic<bool> contextPaused;
	ALCdevice *device;
	ALCcontext *context;
};

// The device and context the last pool left, for a new module to take over
// (with the listener as a new context has it); false when there are none.
// Closing OpenAL's device waits for its mixer thread to end a period, which
// a game's restart would otherwise pay; the process's end closes them.
bool takeKeptOutput(ALCdevice *&device, ALCcontext *&context);

} // openal
} // audio
} // dido
