#include "Pool.h"
#include "Source.h"
#include "common/Exception.h"
#include "common/assertion.h"

#include "common/RecursiveMutex.h"

namespace dido
{
namespace audio
{
namespace openal
{

Pool::Pool(ALCdevice *device, ALCcontext *context)
	: sources()
	, totalSources(0)
	, playingCount(0)
	, closed(false)
	, contextPaused(false)
	, device(nullptr)
	, context(nullptr)
{
	alGetError();
	for (int i = 0; i < MAX_SOURCES; i++)
	{
		alGenSources(1, &sources[i]);
		if (alGetError() != AL_NO_ERROR)
			break;
		totalSources++;
	}

	if (totalSources < 4)
	{
		if (totalSources > 0)
			alDeleteSources(totalSources, sources);
		throw Exception("Could not generate sources.");
	}

	for (int i = 0; i < totalSources; i++)
		freeSources.push_back(sources[i]);

	this->device = device;
	this->context = context;
}

namespace
{

// The output between modules; closed when the process ends.
struct KeptOutput
{
	thread::RecursiveMutex mutex;
	ALCdevice *device = nullptr;
	ALCcontext *context = nullptr;

	~KeptOutput()
	{
		if (context != nullptr)
			alcDestroyContext(context);
		if (device != nullptr)
			alcCloseDevice(device);
	}
};

KeptOutput &keptOutput()
{
	static KeptOutput kept;
	return kept;
}

void keepOutput(ALCdevice *device, ALCcontext *context)
{
	KeptOutput &k = keptOutput();
	thread::Lock lock(k.mutex);
	if (k.device == nullptr)
	{
		k.device = device;
		k.context = context;
		return;
	}
	// Only one is kept: a second is closed.
	alcDestroyContext(context);
	alcCloseDevice(device);
}

} // anonymous

bool takeKeptOutput(ALCdevice *&device, ALCcontext *&context)
{
	KeptOutput &k = keptOutput();
	thread::Lock lock(k.mutex);
	if (k.device == nullptr)
		return false;
	device = k.device;
	context = k.context;
	k.device = nullptr;
	k.context = nullptr;
	return true;
}

Pool::~Pool()
{
	thread::Lock lock(mutex);
	stopAll();
	alDeleteSources(totalSources, sources);

	alcMakeContextCurrent(nullptr);
	keepOutput(device, context);
}

bool Pool::isAvailable() const
{
	thread::Lock lock(mutex);
	return !freeSources.empty();
}

bool Pool::isPlaying(Source *s)
{
	thread::Lock lock(mutex);
	return playing.find(s) != playing.end();
}

void Pool::update()
{
	thread::Lock lock(mutex);

	// Checked under the lock the interruption takes: a pass that began as the
	// context went away would find every source stopped and drop them all.
	if (contextPaused)
		return;

	for (auto it = playing.begin(); it != playing.end();)
	{
		Source *s = it->first;
		if (s->update())
		{
			++it;
			continue;
		}

		ALuint name = it->second;
		s->stopAtomic();
		s->rewindAtomic();
		it = playing.erase(it);
		playingCount = (int) playing.size();
		freeSources.push_back(name);
		// May delete the Source here; it is no longer valid, so its destructor
		// only takes this lock again and calls nothing of the pool.
		s->release();
	}
}

int Pool::getSourceCount() const
{
	return playingCount;
}

int Pool::getMaxSources() const
{
	return totalSources;
}

bool Pool::play(Source *source, ALuint &out)
{
	assertHeld();

	out = 0;
	if (closed)
		return false;

	auto it = playing.find(source);
	if (it != playing.end())
	{
		out = it->second;
		// Ended but not yet collected: it plays again from the start rather
		// than reporting success and staying silent.
		if (source->hasEnded())
			source->rewindAtomic();
		return true;
	}

	if (freeSources.empty())
		return false;

	out = freeSources.front();
	freeSources.pop_front();
	playing.insert(std::make_pair(source, out));
	playingCount = (int) playing.size();
	source->retain();
	return source->playAtomic();
}

void Pool::stop()
{
	thread::Lock lock(mutex);
	stopAll();
}

void Pool::stopAll()
{
	assertHeld();
	for (auto &entry : playing)
	{
		entry.first->stopAtomic();
		entry.first->rewindAtomic();
		freeSources.push_back(entry.second);
	}
	std::map<Source *, ALuint> stopped;
	stopped.swap(playing);
	playingCount = 0;
	for (auto &entry : stopped)
		entry.first->release();
}

void Pool::stop(Source *source)
{
	assertHeld();
	removeSource(source);
}

void Pool::pause()
{
	thread::Lock lock(mutex);
	for (auto &entry : playing)
		entry.first->pauseAtomic();
}

void Pool::pause(Source *source)
{
	assertHeld();
	if (playing.find(source) != playing.end())
		source->pauseAtomic();
}

void Pool::resume()
{
	thread::Lock lock(mutex);
	for (auto &entry : playing)
		entry.first->resumeAtomic();
}

void Pool::resume(Source *source)
{
	assertHeld();
	if (playing.find(source) != playing.end())
		source->resumeAtomic();
}

void Pool::rewind()
{
	thread::Lock lock(mutex);
	for (auto &entry : playing)
		entry.first->rewindAtomic();
}

void Pool::rewind(Source *source)
{
	assertHeld();
	source->rewindAtomic();
}

void Pool::softRewind(Source *source)
{
	assertHeld();
	source->rewindAtomic();
}

void Pool::seek(Source *source, float offset, void *unit)
{
	assertHeld();
	source->seekAtomic(offset, unit);
}

float Pool::tell(Source *source, void *unit)
{
	assertHeld();
	return source->tellAtomic(unit);
}

double Pool::getDuration(Source *source, void *unit)
{
	assertHeld();
	return source->getDurationAtomic(unit);
}

void Pool::close()
{
	thread::Lock lock(mutex);
	closed = true;
	stopAll();
}

void Pool::setContextPaused(bool paused)
{
	contextPaused = paused;
}

bool Pool::isContextPaused() const
{
	return contextPaused;
}

void Pool::assertHeld() const
{
	DIDO_ASSERT(thread::heldByCaller(*(thread::Mutex *) mutex), "the caller holds the pool's mutex");
}

bool Pool::removeSource(Source *source)
{
	assertHeld();
	auto it = playing.find(source);
	if (it == playing.end())
		return false;

	source->stopAtomic();
	freeSources.push_back(it->second);
	playing.erase(it);
	playingCount = (int) playing.size();
	source->release();
	return true;
}

} // openal
} // audio
} // dido
