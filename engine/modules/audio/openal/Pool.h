#pragma once

#include "common/Object.h"
#include "common/threads.h"
#include "Output.h"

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

// Every OpenAL source the module uses, generated once on the shared output
// and lent to Sources while they play. Sources hold it: one that outlives the
// module still finds its lock, and plays no more.
class Pool : public Object
{
public:
	// On the shared output, which the caller has opened.
	Pool();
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

	// The module is going away: everything stops, nothing plays again, and
	// the OpenAL sources are deleted.
	void close();

	bool isContextPaused() const { return output.isPaused(); }

	// The output's: one lock for every pool and every call into OpenAL.
	thread::Mutex *getMutex() const { return output.getMutex(); }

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
	Output &output;
	bool closed;
};

} // openal
} // audio
} // dido
