#include "Pool.h"
#include "Source.h"
#include "common/Exception.h"
#include "common/assertion.h"

namespace dido
{
namespace audio
{
namespace openal
{

Pool::Pool()
	: sources()
	, totalSources(0)
	, playingCount(0)
	, output(Output::shared())
	, closed(false)
{
	thread::Lock lock(getMutex());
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
}

// A pool that outlives its module (its Sources held it) was closed with it.
Pool::~Pool()
{
	close();
}

bool Pool::isAvailable() const
{
	thread::Lock lock(getMutex());
	return !freeSources.empty();
}

bool Pool::isPlaying(Source *s)
{
	thread::Lock lock(getMutex());
	return playing.find(s) != playing.end();
}

void Pool::update()
{
	thread::Lock lock(getMutex());

	// Checked under the lock the interruption takes: a pass that began as the
	// context went away would find every source stopped and drop them all.
	if (output.isPaused())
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
	if (source->playAtomic())
		return true;

	// OpenAL refused to play it: it gives back its buffers and its name at
	// once and stays idle, rather than counting as playing until the next pass.
	// The caller holds a reference of its own.
	removeSource(source);
	out = 0;
	return false;
}

void Pool::stop()
{
	thread::Lock lock(getMutex());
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
	thread::Lock lock(getMutex());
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
	thread::Lock lock(getMutex());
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
	thread::Lock lock(getMutex());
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
	thread::Lock lock(getMutex());
	if (closed)
		return;
	closed = true;
	stopAll();
	// On the shared context, where they were made; the next module's pool
	// has names of its own.
	alDeleteSources(totalSources, sources);
	freeSources.clear();
}

void Pool::assertHeld() const
{
	DIDO_ASSERT(thread::heldByCaller(*getMutex()), "the caller holds the pool's mutex");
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
